/*
 * Builds a DOSBox configuration from the drive mappings, writes it through a temporary file, and
 * starts DOSBox detached with it. openDosBox runs the steps in order: it provides the start
 * program, makes sure drive C exists, writes the configuration, then launches. dosBoxConfig and
 * writeDosBoxConfig throw platform::Failure on a drive they refuse or a write that fails. When
 * DOSBox is missing or cannot start, a terminal is opened in the examinee folder instead.
 */
#include "desk/DosBoxLaunch.h"

#include "desk/DosFolder.h"
#include "desk/PdosFolder.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/FixedPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace zelt::desk
{

namespace
{

// DOSBox 0.74 overflows a buffer when its mount argument is much longer than this.
constexpr qsizetype kMaxMountBytes = 200;

} // namespace

QByteArray dosBoxConfig(const QList<DosDrive> &drives, QSize windowPixels)
{
    // The autoexec section changes to c: and runs the batch file there, so a list without a C
    // mount is refused outright.
    if (std::none_of(drives.begin(), drives.end(),
                     [](const DosDrive &d) { return d.first.toUpper() == QLatin1Char('C'); })) {
        throw platform::Failure(QStringLiteral("the DOS box needs drive C"));
    }
    QByteArray mounts;
    for (const auto &[letter, folder] : drives) {
        const QString refused = QStringLiteral("drive %1 (%2) cannot be mounted: ").arg(letter, folder);
        // Only ASCII letters pass, because the mount line below writes the letter as one byte.
        if (!letter.isLetter() || letter.unicode() >= 128) {
            throw platform::Failure(refused + QStringLiteral("not a drive letter"));
        }
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
            throw platform::Failure(refused + QStringLiteral("not an absolute folder"));
        }
        // The mount line is read by DOSBox's shell: a double quote would end the quoted path, "%" starts a
        // variable, and a line break or other control character would start a line of its own.
        for (const QChar c : folder) {
            if (c == QLatin1Char('"') || c == QLatin1Char('%') || c.category() == QChar::Other_Control) {
                throw platform::Failure(refused + QStringLiteral("a character the DOS shell would interpret"));
            }
        }
        // The limit counts bytes in the file-name encoding, not characters: 70 Chinese characters
        // in UTF-8 take 210 bytes and are refused.
        const QByteArray mountPath = QFile::encodeName(folder);
        if (mountPath.size() > kMaxMountBytes) {
            throw platform::Failure(refused + QStringLiteral("longer than %1 bytes").arg(kMaxMountBytes));
        }
        // For example, ('C', "/home/u/c") becomes the line: mount c "/home/u/c".
        mounts += "mount " + QByteArray(1, static_cast<char>(letter.toLower().unicode())) + " \"" + mountPath + "\"\n";
    }
    QByteArray conf;
    conf += "[sdl]\n";
    // A default QSize() (-1 x -1) or a zero size selects unscaled surface output.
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
    conf += "PATH Z:\\;" + platform::fixed::vomp().toLatin1() + "\n";
    // The last line runs the batch file that ClsPdos::batchPath also names, which opens the
    // command interpreter in the examinee folder.
    conf += dosfolder::path(dosfolder::batchName()).toLatin1() + "\n";
    return conf;
}

void writeDosBoxConfig(const QString &configFile, const QList<DosDrive> &drives, QSize windowPixels)
{
    const QByteArray conf = dosBoxConfig(drives, windowPixels);
    // QSaveFile replaces configFile only on commit, so a failed write leaves an earlier
    // configuration in place.
    if (!QDir().mkpath(QFileInfo(configFile).absolutePath())) {
        throw platform::Failure(QStringLiteral("cannot create the folder of %1").arg(configFile));
    }
    QSaveFile f(configFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(conf) != conf.size() || !f.commit()) {
        throw platform::Failure(QStringLiteral("cannot write %1: %2").arg(configFile, f.errorString()));
    }
}

QString dosBoxConfigPath()
{
    // On Linux this is usually ~/.cache/zelt/dosbox.conf.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/zelt/dosbox.conf");
}

bool openDosBox(QSize windowPixels)
{
    // An empty result means DOSBox is not on PATH, and the terminal fallback below is used.
    const QString dosbox = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    if (!dosbox.isEmpty()) {
        provideStartProgram();
        const QString conf = dosBoxConfigPath();
        // Drive C holds the DOS-box folder and the examinee folder; other drives may hold Turbo C.
        platform::paths::ensureDrive(QStringLiteral("C:\\"));
        // Every existing drive mapping is mounted. A refused drive or a failed write goes to
        // continueOnError, and DOSBox is not started.
        if (platform::continueOnError(
                [&] { writeDosBoxConfig(conf, platform::paths::existingDrives(), windowPixels); })) {
            QProcess p;
            p.setProgram(dosbox);
            p.setArguments({QStringLiteral("-conf"), conf});
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The dummy driver keeps SDL from opening a sound device, in line with nosound in the
            // configuration.
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(QFileInfo(conf).absolutePath());
            if (p.startDetached()) {
                return true;
            }
        }
    }
    // The terminal opens in the examinee folder's host path, or in drive C's folder when that path
    // is not a directory.
    QString folder = platform::paths::hostPath(platform::fixed::examineeFolder());
    if (!QFileInfo(folder).isDir()) {
        platform::paths::ensureDrive(QStringLiteral("C:\\"));
        folder = platform::paths::driveFolder(QLatin1Char('C'));
    }
    // x-terminal-emulator is tried first, then xterm; false comes back only when neither starts.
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

} // namespace zelt::desk
