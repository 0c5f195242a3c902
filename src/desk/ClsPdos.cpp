#include "desk/ClsPdos.h"

#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/FileServices.h"
#include "startup/Globals.h"
#include "startup/Public.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace zelt
{

namespace
{

const QString kCaption = QStringLiteral("Path设置");
const QString kBatchTested = QStringLiteral("C:\\vomp\\PDos.bat");
const QString kBatchRun = QStringLiteral("C:\\vomp\\pDos.bat");
const QString kConsx = QStringLiteral("C:\\vomp\\CONSX.EXE");
const QString kPdummy = QStringLiteral("C:\\vomp\\PDUMMY.COM");

// DOSBox 0.74 overflows a buffer when its mount argument is much longer than this.
constexpr qsizetype kMaxMountBytes = 200;

bool hasDriveLetter(const QString &p)
{
    return p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128;
}

void runSetPath()
{
    ClsPdos pdos;
    pdos.SetPath();
}

} // namespace

QString ClsPdos::askFolder()
{
    const QString prompt = QStringLiteral("请输入Tc完整路径!") + QLatin1Char('\n') + QStringLiteral("如C:\\TC");
    return dialogs().input(prompt, kCaption, QStringLiteral("C:\\TC")).value_or(QString());
}

// The folder is a path as the DOS box sees it, so it is looked up on the mapped drives; a folder without a drive
// letter lies on C:, the drive the DOS box works on. An empty folder never holds Turbo C.
bool ClsPdos::holdsTurboC(const QString &folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    QString dosPath = folder + QStringLiteral("\\tc.exe");
    if (!hasDriveLetter(dosPath)) {
        dosPath = QStringLiteral("C:\\") + dosPath;
    }
    return FileExists(dosPath);
}

void ClsPdos::SetPath()
{
    m_ksFilePath = fixed::examineeFolder();

    m_tcFolder = askFolder();
    if (dialogs().interrupted()) {
        return; // the exam ended while the box was open: the setting stays as it was
    }
    if (m_tcFolder.contains(QStringLiteral("tc.exe"), Qt::CaseInsensitive)) {
        m_tcFolder.remove(QStringLiteral("tc.exe"), Qt::CaseInsensitive);
        if (m_tcFolder.endsWith(QLatin1Char('\\'))) {
            m_tcFolder.chop(1);
        }
    }
    if (!holdsTurboC(m_tcFolder)) {
        const Dialogs::Answer a =
            dialogs().message(QStringLiteral("在该文件夹下未找到Tc.exe,请重新输入Tc所在路径"), QStringLiteral("提示"),
                              Dialogs::Buttons::RetryCancel, Dialogs::Icon::Information);
        if (a == Dialogs::Answer::Retry) {
            m_tcFolder = askFolder();
        }
        if (dialogs().interrupted()) {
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
        QStringLiteral("C:\\vomp\\PDUMMY.COM"),
        QStringLiteral("@start /B ") + QStringLiteral("c:\\vomp") + QStringLiteral("\\CONSX.EXE"),
        QStringLiteral("PATH %PATH%;") + pathFolder,
        QStringLiteral("C:"),
        QStringLiteral("CD ") + m_ksFilePath,
        QStringLiteral("Command"),
        QStringLiteral("exit"),
        QStringLiteral("echo on"),
    };
    continueOnError([this] { WriteLines(batchPath(), m_batchLines); });
}

QString ClsPdos::batchText() const
{
    QString text;
    for (const QString &line : m_batchLines) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

void prepareDosFolderAtLogin()
{
    const QString pdosRes = paths::appDir() + QStringLiteral("\\Resource\\pdos");
    if (!FolderExists(fixed::vomp())) {
        continueOnError([] { CreateFolder(fixed::vomp()); });
        platform::waitMs(1000);
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\CONSX.EXE"), kConsx); });
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\PDUMMY.COM"), kPdummy); });
        runSetPath();
        return;
    }
    if (!FileExists(kBatchTested)) {
        runSetPath();
    }
    if (!FileExists(kConsx)) {
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\CONSX.EXe"), kConsx); });
    }
    if (!FileExists(kPdummy)) {
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\RePDUMMY.COM"), kPdummy); });
    }
}

void prepareDosFolderFromMenu()
{
    const QString app = paths::appDir();
    // The batch file as it was, in case the exam ends while the new folder is asked for.
    QStringList previousBatch;
    continueOnError([&] {
        if (FileExists(ClsPdos::batchPath())) {
            previousBatch = ReadLines(ClsPdos::batchPath());
        }
    });
    const struct KeepBatchWhenInterrupted {
        const QStringList &lines;
        ~KeepBatchWhenInterrupted()
        {
            if (dialogs().interrupted() && !lines.isEmpty() && !FileExists(ClsPdos::batchPath())) {
                continueOnError([this] {
                    if (!FolderExists(fixed::vomp())) {
                        CreateFolder(fixed::vomp());
                    }
                    WriteLines(ClsPdos::batchPath(), lines);
                });
            }
        }
    } keepBatch{previousBatch};
    DeleteFolderTree(QStringLiteral("c:\\vomp"));
    if (!FolderExists(fixed::vomp())) {
        continueOnError([] { CreateFolder(fixed::vomp()); });
        platform::waitMs(1000);
        continueOnError([&] { CopyFile(app + QStringLiteral("\\CONSX.EXe"), kConsx); });
        continueOnError([&] { CopyFile(app + QStringLiteral("\\PDUMMY.COM"), kPdummy); });
        runSetPath();
        return;
    }
    if (!FileExists(kBatchTested)) {
        runSetPath();
    }
    if (!FileExists(kConsx)) {
        continueOnError([&] { CopyFile(app + QStringLiteral("\\CONSX.EXe"), kConsx); });
    }
    if (!FileExists(kPdummy)) {
        continueOnError([&] { CopyFile(app + QStringLiteral("\\PDUMMY.COM"), kPdummy); });
    }
}

QByteArray dosBoxConfig(const QList<DosDrive> &drives, QSize windowPixels)
{
    if (std::none_of(drives.begin(), drives.end(),
                     [](const DosDrive &d) { return d.first.toUpper() == QLatin1Char('C'); })) {
        throw Failure(QStringLiteral("the DOS box needs drive C"));
    }
    QByteArray mounts;
    for (const auto &[letter, folder] : drives) {
        const QString refused = QStringLiteral("drive %1 (%2) cannot be mounted: ").arg(letter, folder);
        if (!letter.isLetter() || letter.unicode() >= 128) {
            throw Failure(refused + QStringLiteral("not a drive letter"));
        }
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
            throw Failure(refused + QStringLiteral("not an absolute folder"));
        }
        // The mount line is read by DOSBox's shell: a double quote would end the quoted path, "%" starts a
        // variable, and a line break or other control character would start a line of its own.
        for (const QChar c : folder) {
            if (c == QLatin1Char('"') || c == QLatin1Char('%') || c.category() == QChar::Other_Control) {
                throw Failure(refused + QStringLiteral("a character the DOS shell would interpret"));
            }
        }
        const QByteArray mountPath = QFile::encodeName(folder);
        if (mountPath.size() > kMaxMountBytes) {
            throw Failure(refused + QStringLiteral("longer than %1 bytes").arg(kMaxMountBytes));
        }
        mounts += "mount " + QByteArray(1, static_cast<char>(letter.toLower().unicode())) + " \"" + mountPath + "\"\n";
    }
    QByteArray conf;
    conf += "[sdl]\n";
    if (windowPixels.isValid() && !windowPixels.isEmpty()) {
        // Scaled output makes the 640 x 400 DOS screen readable on today's screens; DOSBox falls back to its
        // plain output (unscaled) where OpenGL is not available.
        conf += "output=opengl\n"
                "windowresolution=" +
                QByteArray::number(windowPixels.width()) + 'x' + QByteArray::number(windowPixels.height()) + "\n";
    } else {
        conf += "output=surface\n";
    }
    conf += "[mixer]\n"
            "nosound=true\n"
            "[midi]\n"
            "mpu401=none\n"
            "mididevice=none\n"
            "[autoexec]\n";
    conf += mounts;
    conf += "c:\n";
    conf += "PATH Z:\\;C:\\VOMP\n";
    conf += kBatchRun.toLatin1() + "\n";
    return conf;
}

void writeDosBoxConfig(const QString &configFile, const QList<DosDrive> &drives, QSize windowPixels)
{
    const QByteArray conf = dosBoxConfig(drives, windowPixels);
    if (!QDir().mkpath(QFileInfo(configFile).absolutePath())) {
        throw Failure(QStringLiteral("cannot create the folder of %1").arg(configFile));
    }
    QSaveFile f(configFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(conf) != conf.size() || !f.commit()) {
        throw Failure(QStringLiteral("cannot write %1: %2").arg(configFile, f.errorString()));
    }
}

QString dosBoxConfigPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zelt/dosbox.conf");
}

void provideStartProgram()
{
    const QString from = paths::appDir() + QStringLiteral("\\Resource\\pdos\\START.COM");
    const QString to = fixed::vomp() + QStringLiteral("\\START.COM");
    continueOnError([&] {
        if (!FileExists(from) || !FolderExists(fixed::vomp())) {
            return;
        }
        if (!FileExists(to) || ReadBytes(to) != ReadBytes(from)) {
            CopyFile(from, to);
        }
    });
}

bool openDosBox(QSize windowPixels)
{
    const QString dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    if (!dosbox.isEmpty()) {
        provideStartProgram();
        const QString conf = dosBoxConfigPath();
        // Drive C holds the DOS-box folder and the examinee folder; other drives may hold Turbo C.
        paths::ensureDrive(QStringLiteral("C:\\"));
        if (continueOnError([&] { writeDosBoxConfig(conf, paths::existingDrives(), windowPixels); })) {
            QProcess p;
            p.setProgram(dosbox);
            p.setArguments({QStringLiteral("-conf"), conf});
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(QFileInfo(conf).absolutePath());
            if (p.startDetached()) {
                return true;
            }
        }
    }
    QString folder = paths::hostPath(fixed::examineeFolder());
    if (!QFileInfo(folder).isDir()) {
        paths::ensureDrive(QStringLiteral("C:\\"));
        folder = paths::driveFolder(QLatin1Char('C'));
    }
    for (const QString &name : {QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")}) {
        const QString terminal = QStandardPaths::findExecutable(name);
        if (terminal.isEmpty()) {
            continue;
        }
        QProcess p;
        p.setProgram(terminal);
        p.setWorkingDirectory(folder);
        if (p.startDetached()) {
            return true;
        }
    }
    return false;
}

} // namespace zelt
