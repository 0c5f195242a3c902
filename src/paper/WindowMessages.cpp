#include "paper/WindowMessages.h"

namespace zelt
{

QString cmdOKErrText(const QString &windowName, const QString &description)
{
    return windowName + QStringLiteral(" - cmdOKErr - ") + description;
}

QString nothingToResumeText()
{
    return QStringLiteral("没有可以继续的试卷，请重新抽题。");
}

QString backedUpText(const QString &hostFolder)
{
    return QStringLiteral("考生文件夹中有上次考试未保存的文件，抽取新试卷前已将它们移到：\n") + hostFolder;
}

} // namespace zelt
