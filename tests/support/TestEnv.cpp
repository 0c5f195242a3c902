#include "TestEnv.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnv::TestEnv()
{
    m_oldDrives = qgetenv("ZELT_DRIVES");
    m_oldApp = qgetenv("ZELT_APP_DIR");
    QDir().mkpath(drives());
    QDir().mkpath(appDir());
    qputenv("ZELT_DRIVES", drives().toUtf8());
    qputenv("ZELT_APP_DIR", appDir().toUtf8());
    zelt::platform::setWaitFunction([](int) {});
    zelt::platform::setRandomSource(nullptr);
    m_dialogs = std::make_shared<zelt::ScriptedDialogs>();
    zelt::setDialogs(m_dialogs);
    zelt::resetGlobals();
}

TestEnv::~TestEnv()
{
    zelt::resetGlobals();
    zelt::setDialogs(nullptr);
    zelt::platform::setWaitFunction(nullptr);
    zelt::platform::setRandomSource(nullptr);
    if (m_oldDrives.isNull()) {
        qunsetenv("ZELT_DRIVES");
    } else {
        qputenv("ZELT_DRIVES", m_oldDrives);
    }
    if (m_oldApp.isNull()) {
        qunsetenv("ZELT_APP_DIR");
    } else {
        qputenv("ZELT_APP_DIR", m_oldApp);
    }
    // Read-only files left by a test must not stop the temporary folder from going away.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::WriteOwner);
}

QString TestEnv::drives() const
{
    return m_dir.path() + QStringLiteral("/drives");
}

QString TestEnv::appDir() const
{
    return m_dir.path() + QStringLiteral("/app");
}

QString TestEnv::host(const QString &windowsPath)
{
    return zelt::paths::hostPath(windowsPath);
}

void TestEnv::writeFile(const QString &path, const QByteArray &bytes)
{
    const QString h = host(path);
    QDir().mkpath(QFileInfo(h).path());
    QFile f(h);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

QByteArray TestEnv::readFile(const QString &path)
{
    QFile f(host(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
