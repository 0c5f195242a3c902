#include "desk/ClsPdos.h"

#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/FileServices.h"
#include "startup/FixedPaths.h"

namespace zelt::desk
{

namespace
{

const QString kCaption = QStringLiteral("Path设置");

} // namespace

std::optional<QString> ClsPdos::askFolder(platform::Dialogs &ask)
{
    QString prompt = QStringLiteral("请输入Tc完整路径!") + QLatin1Char('\n') + QStringLiteral("如C:\\TC");
    // Where drive C lies on this machine, so the Turbo C folder can be found or copied there.
    const QString host = platform::paths::hostFolderLine(QStringLiteral("C:\\"));
    if (!host.isEmpty()) {
        prompt += QStringLiteral("\n（C: ") + host + QStringLiteral("）");
    }
    prompt += QLatin1Char('\n') + withoutTurboCText();
    return ask.input(prompt, kCaption, QStringLiteral("C:\\TC"));
}

// The folder is a path as the DOS box sees it, so it is looked up on the mapped drives; a folder without a drive
// letter lies on C:, the drive the DOS box works on. An empty folder never holds Turbo C.
bool ClsPdos::holdsTurboC(const QString &folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    QString dosPath = folder + QStringLiteral("\\tc.exe");
    if (!platform::paths::hasDriveLetter(dosPath)) {
        dosPath = QStringLiteral("C:\\") + dosPath;
    }
    return startup::FileExists(dosPath);
}

void ClsPdos::SetPath(platform::Dialogs &ask)
{
    m_ksFilePath = platform::fixed::examineeFolder();

    const std::optional<QString> answer = askFolder(ask);
    if (ask.interrupted()) {
        return; // the exam ended while the box was open: the setting stays as it was
    }
    // Cancelled (or nothing typed): the candidate works without Turbo C, in the built-in editor; nothing to warn
    // about.
    const bool withoutTurboC = !answer || answer->trimmed().isEmpty();
    m_tcFolder = answer.value_or(QString());
    if (m_tcFolder.contains(QStringLiteral("tc.exe"), Qt::CaseInsensitive)) {
        m_tcFolder.remove(QStringLiteral("tc.exe"), Qt::CaseInsensitive);
        if (m_tcFolder.endsWith(QLatin1Char('\\'))) {
            m_tcFolder.chop(1);
        }
    }
    if (!withoutTurboC && !holdsTurboC(m_tcFolder)) {
        const platform::Dialogs::Answer a =
            ask.message(QStringLiteral("在该文件夹下未找到Tc.exe,请重新输入Tc所在路径"), QStringLiteral("提示"),
                        platform::Dialogs::Buttons::RetryCancel, platform::Dialogs::Icon::Information);
        if (a == platform::Dialogs::Answer::Retry) {
            m_tcFolder = askFolder(ask).value_or(QString());
        }
        if (ask.interrupted()) {
            return;
        }
    }

    // A line break would split the PATH line and change what the batch file runs; the input box is one line.
    QString pathFolder;
    for (const QChar c : std::as_const(m_tcFolder)) {
        if (c.category() != QChar::Other_Control) {
            pathFolder += c;
        }
    }

    m_batchLines = {
        QStringLiteral("@echo off"),
        dosfolder::path(dosfolder::pdummyName()),
        QStringLiteral("@start /B ") + dosfolder::path(dosfolder::consxName()),
        QStringLiteral("PATH %PATH%;") + pathFolder,
        QStringLiteral("C:"),
        QStringLiteral("CD ") + m_ksFilePath,
        QStringLiteral("Command"),
        QStringLiteral("exit"),
        QStringLiteral("echo on"),
    };
    platform::continueOnError([this] { startup::WriteLines(batchPath(), m_batchLines); });
}

QString ClsPdos::withoutTurboCText()
{
    return QStringLiteral("没有 Turbo C 也可以考试：按“取消”，用内置的代码编辑器（F2）编辑、编译和运行程序。");
}

QString ClsPdos::batchText() const
{
    QString text;
    for (const QString &line : m_batchLines) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace zelt::desk
