/*
 * Translates between the Windows paths the program speaks and host paths: each drive letter maps
 * to a drive_x folder below a root taken from ZELT_DRIVES or the user data folder, and the
 * application folder comes from ZELT_APP_DIR or programAppDir. hostPath resolves a path one
 * component at a time, matching existing names without regard to case, and shownPath maps host
 * paths back for messages. ensureDrive and existingDrives create and list the drive folders. On
 * Windows hostPath returns its input and ensureDrive does nothing.
 */
#include "platform/Paths.h"

#include "platform/AppFolder.h"
#include "platform/UserData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace zelt::platform::paths
{

namespace
{

// "\TEMP" (and "\server\share"): rooted, but on no drive of its own. A leading "/" marks a host path instead.
bool isRootedWithoutDrive(const QString &p)
{
    return p.startsWith(QLatin1Char('\\'));
}

// The name in folder that equals name without regard to case, preferring the exact one.
QString matchComponent(const QString &folder, const QString &name)
{
    // The exact name is tried first to spare a listing; when nothing matches, the name comes back
    // as given, so missing components pass through unchanged, and among several case variants the
    // first listed wins.
    if (QFileInfo::exists(folder + QLatin1Char('/') + name)) {
        return name;
    }
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return name;
}

} // namespace

QString drivesRoot()
{
    const QString env = qEnvironmentVariable("ZELT_DRIVES");
    if (!env.isEmpty()) {
        // A relative value is taken against the current folder, then cleaned.
        return QDir::cleanPath(QDir(env).absolutePath());
    }
    return userDataFolder();
}

QString driveFolder(QChar letter)
{
    return drivesRoot() + QStringLiteral("/drive_") + letter.toLower();
}

void ensureDrive(const QString &windowsPath)
{
#ifdef Q_OS_WIN
    Q_UNUSED(windowsPath);
#else
    QChar letter;
    if (hasDriveLetter(windowsPath)) {
        // The letter keeps its case here; driveFolder lowers it.
        letter = windowsPath[0];
    } else if (isRootedWithoutDrive(windowsPath)) {
        letter = QLatin1Char('C');
    } else {
        return;
    }
    const QString folder = driveFolder(letter);
    if (!QFileInfo(folder).isDir()) {
        // mkpath makes missing parents too; a failure is not reported.
        QDir().mkpath(folder);
    }
#endif
}

QList<std::pair<QChar, QString>> existingDrives()
{
    QList<std::pair<QChar, QString>> drives;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QString folder = driveFolder(QLatin1Char(c));
        if (QFileInfo(folder).isDir()) {
            drives.append({QLatin1Char(c), folder});
        }
    }
    return drives;
}

QString appDir()
{
    const QString env = qEnvironmentVariable("ZELT_APP_DIR");
    if (!env.isEmpty()) {
        return QDir::cleanPath(QDir(env).absolutePath());
    }
    return programAppDir();
}

QString hostPath(const QString &windowsPath)
{
#ifdef Q_OS_WIN
    return windowsPath;
#else
    QString p = windowsPath;
    // Both separators become "/" first, so "C:\WEXAM" is handled as "C:/WEXAM" from here on.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Fast path: a host path that already names an existing entry exactly needs no case matching.
    if (windowsPath.startsWith(QLatin1Char('/')) && !p.contains(QLatin1String("//")) &&
        !p.contains(QLatin1String("/./")) && !p.contains(QLatin1String("/../")) && !p.endsWith(QLatin1String("/.")) &&
        !p.endsWith(QLatin1String("/..")) && QFileInfo::exists(p)) {
        // Only an already normal host path takes this shortcut; a trailing slash is dropped except
        // on "/" itself.
        return p.size() > 1 && p.endsWith(QLatin1Char('/')) ? p.chopped(1) : p;
    }
    QString root;
    if (hasDriveLetter(p)) {
        root = driveFolder(p[0]);
        // Dropping "C:" leaves "/WEXAM" or "WEXAM", which split the same way.
        p = p.mid(2);
    } else if (isRootedWithoutDrive(windowsPath)) {
        root = driveFolder(QLatin1Char('C'));
    } else if (p.startsWith(QLatin1Char('/'))) {
        root = QStringLiteral("/");
    } else {
        root = QDir::currentPath();
    }
    QStringList resolved;
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Once a component is missing, nothing below it can exist, so later names are kept as written
    // without listing folders.
    bool exists = true;
    for (const QString &part : parts) {
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            // ".." at the top stays at the root, so "C:\..\x" maps to drive_c/x.
            if (!resolved.isEmpty()) {
                resolved.removeLast();
            }
            continue;
        }
        const QString folder = root + (root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                               resolved.join(QLatin1Char('/'));
        QString name = part;
        if (exists) {
            name = matchComponent(folder, part);
            exists = QFileInfo::exists(folder + QLatin1Char('/') + name);
        }
        resolved.append(name);
    }
    // E.g. "c:\wexam\..\Temp" with an existing TEMP gives root R/drive_c and resolved [TEMP]:
    // R/drive_c/TEMP.
    QString out = root;
    if (!resolved.isEmpty()) {
        if (!out.endsWith(QLatin1Char('/'))) {
            out += QLatin1Char('/');
        }
        out += resolved.join(QLatin1Char('/'));
    }
    return out;
#endif
}

QString shownPath(const QString &path)
{
    QString p = path;
    if (hasDriveLetter(p) || isRootedWithoutDrive(p)) {
        // Windows paths are not cleaned: only separators change and a rootless one gains C:, e.g.
        // "\TEMP/x" becomes "C:\TEMP\x".
        p.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (!hasDriveLetter(p)) {
            p.prepend(QStringLiteral("C:"));
        }
        return p;
    }
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.startsWith(QLatin1Char('/'))) {
        p = QDir::currentPath() + QLatin1Char('/') + p;
    }
    // Taken before cleanPath, which drops the trailing slash.
    const bool folderForm = p.endsWith(QLatin1Char('/'));
    p = QDir::cleanPath(p);
    const auto below = [&p](const QString &root) -> std::optional<QString> {
        // Requiring the root plus "/" keeps "/d/drives2" from counting as below "/d/drives"; the
        // root itself is not below.
        if (p.startsWith(root + QLatin1Char('/'))) {
            return p.mid(root.size() + 1);
        }
        return std::nullopt;
    };
    QString shown;
    const QString drives = drivesRoot();
    if (const std::optional<QString> onDrives = below(drives)) {
        // drive_x/rest -> X:\rest
        const QString first = onDrives->section(QLatin1Char('/'), 0, 0);
        if (first.size() == 7 && first.startsWith(QLatin1String("drive_")) && first[6].isLetter() &&
            first[6].unicode() < 128) {
            // E.g. "drive_d/a/b" becomes "D:\a\b"; a bare "drive_d" gives "D:\".
            shown = first[6].toUpper() + QStringLiteral(":\\") + onDrives->section(QLatin1Char('/'), 1);
        }
    }
    if (shown.isEmpty()) {
        if (const std::optional<QString> inApp = below(appDir())) {
            shown = *inApp;
        } else {
            // Outside both roots only the last component is shown.
            shown = p.section(QLatin1Char('/'), -1);
        }
    }
    shown.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (folderForm && !shown.endsWith(QLatin1Char('\\'))) {
        shown += QLatin1Char('\\');
    }
    return shown;
}

QString hostFolderLine(const QString &windowsPath)
{
#ifdef Q_OS_WIN
    Q_UNUSED(windowsPath);
    return QString();
#else
    return QStringLiteral("本机文件夹：") + QDir::toNativeSeparators(hostPath(windowsPath));
#endif
}

QString join(const QString &folder, const QString &name)
{
    QStringView f = folder;
    // E.g. "C:\A\\" and "/b" give "C:\A\b"; an empty folder gives "\b".
    while (f.endsWith(QLatin1Char('\\')) || f.endsWith(QLatin1Char('/'))) {
        f.chop(1);
    }
    QStringView n = name;
    while (n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/'))) {
        n = n.sliced(1);
    }
    QString joined;
    joined.reserve(f.size() + 1 + n.size());
    joined.append(f).append(QLatin1Char('\\')).append(n);
    return joined;
}

} // namespace zelt::platform::paths
