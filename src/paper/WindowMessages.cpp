/*
 * Builds the message texts that more than one window shows, by joining fixed Chinese text with a
 * window name, the current new-draw keyword or a folder path.
 */
#include "paper/WindowMessages.h"

#include "startup/Keywords.h"

namespace zelt::paper
{

QString cmdOKErrText(const QString &windowName, const QString &description)
{
    return windowName + QStringLiteral(" - cmdOKErr - ") + description;
}

QString noSavedExamText()
{
    return QStringLiteral("没有保存的考试，无法继续上次的考试。请不输入关键字或输入“") + startup::newDrawKeyword() +
           QStringLiteral("”抽取新试卷。");
}

QString backedUpText(const QString &hostFolder)
{
    return QStringLiteral("考生文件夹中有上次考试未保存的文件，抽取新试卷前已将它们移到：\n") + hostFolder;
}

} // namespace zelt::paper
