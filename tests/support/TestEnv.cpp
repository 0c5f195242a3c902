/*
 * Sets up a private world for one test, inside a temporary folder with drives, app, runtime and
 * data subfolders. EnvGuards point the program's environment variables at those subfolders and put
 * the old values back when they end. The process state is reset, waits return at once, and
 * scripted dialogs fail the test whenever a box is shown that has no queued answer. The file
 * helpers map Windows paths to host paths. SmallDisk mounts a size-limited tmpfs that a test can
 * fill to make writes fail for lack of space.
 */
#include "TestEnv.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/ProcessState.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// qgetenv gives a null array for an unset variable, so the destructor can tell unset from
// set-but-empty.
EnvGuard::EnvGuard(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name))
{
    qputenv(name, value);
}

EnvGuard::~EnvGuard()
{
    // A null old value means the variable was unset before, so it is removed again instead of
    // being set to empty.
    if (m_old.isNull()) {
        qunsetenv(m_name);
    } else {
        qputenv(m_name, m_old);
    }
}

namespace
{
QString describe(const zelt::platform::ScriptedDialogs::Shown &box)
{
    // Input boxes are told apart by kind "input"; any other kind reads as a message box.
    return QStringLiteral("a %1 nobody queued an answer for: \"%2\" (caption \"%3\")")
        .arg(box.kind == QLatin1String("input") ? QStringLiteral("input box") : QStringLiteral("message box"), box.text,
             box.caption);
}
} // namespace

TestEnv::TestEnv()
{
    // The folders are made before the variables below point at them.
    QDir().mkpath(drives());
    QDir().mkpath(appDir());
    QDir().mkpath(runtimeDir());
    QDir().mkpath(dataDir());
    // The runtime folder must be private to the user, or it is not used.
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_drives = std::make_unique<EnvGuard>("ZELT_DRIVES", QFile::encodeName(drives()));
    m_app = std::make_unique<EnvGuard>("ZELT_APP_DIR", QFile::encodeName(appDir()));
    m_runtime = std::make_unique<EnvGuard>("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    m_data = std::make_unique<EnvGuard>("XDG_DATA_HOME", QFile::encodeName(dataDir()));
    // This clears state left by an earlier test, and the empty wait function stops waits from
    // slowing tests down.
    zelt::platform::resetProcessState();
    zelt::platform::setWaitFunction([](int) {});
    m_dialogs = std::make_shared<zelt::platform::ScriptedDialogs>();
    // In strict mode a box with no queued answer calls onUnanswered, which fails the running test
    // with describe's text.
    m_dialogs->strict = true;
    m_dialogs->onUnanswered = [](const zelt::platform::ScriptedDialogs::Shown &box) {
        QTest::qFail(qPrintable(describe(box)), __FILE__, __LINE__);
    };
    zelt::platform::setDialogs(m_dialogs);
}

TestEnv::~TestEnv()
{
    // State is reset first, then the guards are released in the reverse order of their making,
    // which restores the environment.
    zelt::platform::resetProcessState();
    // The dialogs are shared with the platform and may outlive this object, so they must no longer
    // fail a test.
    m_dialogs->onUnanswered = nullptr;
    m_data.reset();
    m_runtime.reset();
    m_app.reset();
    m_drives.reset();
    // Read-only files left by a test must not stop the temporary folder from going away.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::WriteOwner);
}

bool TestEnv::answersLeft() const
{
    // True while any queued answer or input is still unused.
    return !m_dialogs->answers.empty() || !m_dialogs->inputs.empty();
}

QString TestEnv::drives() const
{
    return m_dir.path() + QStringLiteral("/drives");
}

QString TestEnv::appDir() const
{
    return m_dir.path() + QStringLiteral("/app");
}

QString TestEnv::runtimeDir() const
{
    return m_dir.path() + QStringLiteral("/runtime");
}

QString TestEnv::dataDir() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString TestEnv::host(const QString &windowsPath)
{
    return zelt::platform::paths::hostPath(windowsPath);
}

void TestEnv::writeFile(const QString &path, const QByteArray &bytes)
{
    const QString h = host(path);
    QDir().mkpath(QFileInfo(h).path());
    QFile f(h);
    // The write counts only if every byte was written and the flush succeeded.
    const bool written =
        f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
    if (!written) {
        // A fixture that is not there would make the test check something else: stop here.
        qFatal("cannot write the fixture file %s: %s", qPrintable(h), qPrintable(f.errorString()));
    }
}

void TestEnv::writeGbk(const QString &path, const QString &text)
{
    writeFile(path, zelt::platform::gbk::encode(text));
}

void TestEnv::writeUtf8(const QString &path, const QString &text)
{
    writeFile(path, text.toUtf8());
}

QByteArray TestEnv::readFile(const QString &path)
{
    QFile f(host(path));
    // A missing or unreadable file gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> TestEnv::filesBelow(const QString &hostFolder, QDir::Filters alsoFiles)
{
    QMap<QString, QByteArray> files;
    // Hidden files in every subfolder are included too; keys are relative to hostFolder, such as
    // "sub/a.txt".
    QDirIterator it(hostFolder, QDir::Files | QDir::Hidden | alsoFiles, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(hostFolder).relativeFilePath(path), readFile(path));
    }
    return files;
}

SmallDisk::SmallDisk(const QString &hostFolder, qint64 bytes) : m_folder(hostFolder)
{
    QDir().mkpath(hostFolder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // With bytes 65536 the options read "size=65536,mode=0755". A failed mount, for example one
    // that is not permitted, leaves m_mounted false, so the destructor skips the unmount.
    m_mounted = ::mount("tmpfs", QFile::encodeName(hostFolder).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
}

void SmallDisk::fill()
{
    const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/.filler"));
    // Fill does nothing if the filler cannot be opened.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const QByteArray block(4096, 'x');
    // Whole blocks are written until a write fails; single bytes then use up the remainder smaller
    // than a block.
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    while (::write(fd, "x", 1) == 1) { // the last bytes that fit
    }
    ::close(fd);
}

void SmallDisk::release()
{
    // Removing the filler frees the space again.
    QFile::remove(m_folder + QStringLiteral("/.filler"));
}
