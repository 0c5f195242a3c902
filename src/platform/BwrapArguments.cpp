#include "platform/BwrapArguments.h"

#include <QFileInfo>
#include <QLatin1String>
#include <QStandardPaths>

namespace zelt::platform::sandbox::detail
{

QString bwrapPath()
{
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    return path;
}

// Arguments that make bubblewrap show the program only the system's programs, libraries and headers
// (read-only), a small private /tmp and /dev/shm, and its folder: no /etc beyond the loader's cache, no
// /usr/share (where an installed question bank lies), no /home, /run or any socket.
QStringList bwrapArguments(const QString &folder, const Limits &limits)
{
    QStringList a{QStringLiteral("--unshare-all"),
                  QStringLiteral("--unshare-user"),
                  QStringLiteral("--disable-userns"),
                  QStringLiteral("--die-with-parent"),
                  QStringLiteral("--new-session"),
                  QStringLiteral("--cap-drop"),
                  QStringLiteral("ALL")};
    for (const char *sub : {"bin", "sbin", "lib", "lib32", "lib64", "libx32", "libexec", "include"}) {
        const QString path = QStringLiteral("/usr/") + QLatin1String(sub);
        if (QFileInfo(path).isDir()) {
            a << QStringLiteral("--ro-bind") << path << path;
        }
    }
    for (const char *top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
        const QString path = QString::fromLatin1(top);
        const QFileInfo info(path);
        if (info.isSymLink()) {
            a << QStringLiteral("--symlink") << info.symLinkTarget() << path;
        } else if (info.isDir()) {
            a << QStringLiteral("--ro-bind") << path << path;
        }
    }
    a << QStringLiteral("--ro-bind-try") << QStringLiteral("/etc/ld.so.cache") << QStringLiteral("/etc/ld.so.cache");
    a << QStringLiteral("--ro-bind-try") << QStringLiteral("/etc/alternatives") << QStringLiteral("/etc/alternatives");
    // /dev holds the usual devices on a file system that cannot be written; the shared-memory folder and /tmp
    // are file systems of their own, each no larger than the working folder may grow.
    const QString size = QString::number(qMax<qint64>(limits.fileBytes, 4096));
    a << QStringLiteral("--dev") << QStringLiteral("/dev") << QStringLiteral("--remount-ro") << QStringLiteral("/dev");
    for (const char *tmp : {"/dev/shm", "/tmp"}) {
        a << QStringLiteral("--perms") << QStringLiteral("1777") << QStringLiteral("--size") << size
          << QStringLiteral("--tmpfs") << QString::fromLatin1(tmp);
    }
    a << QStringLiteral("--proc") << QStringLiteral("/proc");
    a << QStringLiteral("--bind") << folder << folder << QStringLiteral("--remount-ro") << QStringLiteral("/");
    a << QStringLiteral("--chdir") << folder << QStringLiteral("--");
    return a;
}

} // namespace zelt::platform::sandbox::detail
