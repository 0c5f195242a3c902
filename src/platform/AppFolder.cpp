#include "platform/AppFolder.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <map>

// Installed data folder relative to the installed programs; the build sets it from its install folders.
#ifndef ZELT_DATA_FROM_BIN
#define ZELT_DATA_FROM_BIN "../share/zelt"
#endif

namespace zelt::paths
{

namespace
{

using Checksums = std::map<QString, QByteArray>; // relative path -> hex SHA-256

bool holdsData(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/Resource")).isDir();
}

// Hex SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray checksum(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) {
        return {};
    }
    return hash.result().toHex();
}

// Every regular file below dataDir that is not user-owned, with its checksum.
bool dataFiles(const QString &dataDir, Checksums &files, QStringList &errors)
{
    const QDir base(dataDir);
    QDirIterator it(dataDir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (isUserOwned(rel) || rel.contains(QLatin1Char('\n'))) {
            continue;
        }
        const QByteArray sum = checksum(path);
        if (sum.isEmpty()) {
            errors.append(QStringLiteral("cannot read ") + path);
            ok = false;
            continue;
        }
        files[rel] = sum;
    }
    return ok;
}

// The record of the last sync; empty when there is none.
Checksums readRecord(const QString &folder)
{
    Checksums record;
    QFile f(folder + QLatin1Char('/') + syncRecordName());
    if (!f.open(QIODevice::ReadOnly)) {
        return record;
    }
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        const qsizetype gap = line.indexOf("  ");
        if (line.startsWith('#') || gap <= 0) {
            continue;
        }
        const QString rel = QString::fromUtf8(line.mid(gap + 2));
        if (isContainedRelative(rel)) { // a damaged record never reaches outside the folder
            record[rel] = line.left(gap);
        }
    }
    return record;
}

bool writeRecord(const QString &folder, const Checksums &files)
{
    QSaveFile f(folder + QLatin1Char('/') + syncRecordName());
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write("# zelt application data: SHA-256 and path of each data file at the last update\n");
    for (const auto &[rel, sum] : files) {
        f.write(sum + "  " + rel.toUtf8() + '\n');
    }
    return f.commit();
}

// Copies from to to as a whole: a reader sees the old file or the new one, never a part.
QString copyWhole(const QString &from, const QString &to)
{
    if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
        return QStringLiteral("cannot create the folder of ") + to;
    }
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read ") + from;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write ") + to;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return QStringLiteral("cannot read ") + from;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return QStringLiteral("cannot write ") + to;
        }
    }
    if (!out.commit()) {
        return QStringLiteral("cannot write ") + to;
    }
    return {};
}

QString programDir()
{
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

QString perUserAppDir()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(QDir(data).absolutePath() + QStringLiteral("/zelt/app"));
}

AppFolderChoice chooseAppFolder(const QString &programDir, const QString &dataFromProgram,
                                const std::function<bool(const QString &)> &isWritable)
{
    const auto writable = [&](const QString &folder) {
        return isWritable ? isWritable(folder) : QFileInfo(folder).isWritable();
    };
    const QString own = QDir::cleanPath(programDir);
    if (holdsData(own)) {
        if (writable(own) && writable(own + QStringLiteral("/Resource"))) {
            return {AppFolderChoice::Kind::BesideProgram, own, {}};
        }
        return {AppFolderChoice::Kind::PerUser, perUserAppDir(), own};
    }
    if (!dataFromProgram.isEmpty()) {
        const QString installed = QDir::cleanPath(QDir(own).absoluteFilePath(dataFromProgram));
        if (holdsData(installed)) {
            return {AppFolderChoice::Kind::PerUser, perUserAppDir(), installed};
        }
    }
    return {AppFolderChoice::Kind::Unknown, own, {}};
}

bool isUserOwned(const QString &relativePath)
{
    const QString p = QDir::cleanPath(QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const auto is = [&](QLatin1StringView name) { return p.compare(name, Qt::CaseInsensitive) == 0; };
    const auto under = [&](QLatin1StringView folder) {
        return is(folder) || p.startsWith(folder + QLatin1Char('/'), Qt::CaseInsensitive);
    };
    return under(QLatin1StringView("Reload")) || is(QLatin1StringView("MyTestTime")) ||
           is(QLatin1StringView("MyNumberT")) || under(QLatin1StringView("Resource/TEMP")) ||
           is(QLatin1StringView("Resource/ZELT_2TC.ini")) || p.compare(syncRecordName(), Qt::CaseInsensitive) == 0;
}

QString syncRecordName()
{
    return QStringLiteral(".zelt-data");
}

SyncResult syncAppFolder(const QString &dataDir, const QString &folder)
{
    SyncResult result;
    if (!QDir().mkpath(folder)) {
        result.ok = false;
        result.errors.append(QStringLiteral("cannot create ") + folder);
        return result;
    }
    Checksums now;
    if (!dataFiles(dataDir, now, result.errors)) {
        result.ok = false;
    }
    const Checksums last = readRecord(folder);

    for (const auto &[rel, sum] : now) {
        const QString target = folder + QLatin1Char('/') + rel;
        const auto before = last.find(rel);
        const bool unchangedData = before != last.end() && before->second == sum;
        if (QFileInfo::exists(target) && (unchangedData || checksum(target) == sum)) {
            continue; // up to date, or changed by the user while the data stayed the same
        }
        const QString error = copyWhole(dataDir + QLatin1Char('/') + rel, target);
        if (error.isEmpty()) {
            result.copied.append(rel);
        } else {
            result.errors.append(error);
            result.ok = false;
        }
    }
    for (const auto &[rel, sum] : last) {
        if (now.count(rel) || isUserOwned(rel)) {
            continue;
        }
        const QString target = folder + QLatin1Char('/') + rel;
        if (!QFileInfo::exists(target) || checksum(target) != sum) {
            continue; // gone already, or the user's own version
        }
        if (QFile::remove(target)) {
            result.removed.append(rel);
        } else {
            result.errors.append(QStringLiteral("cannot remove ") + target);
            result.ok = false;
        }
    }
    if (result.ok && !writeRecord(folder, now)) {
        result.errors.append(QStringLiteral("cannot write ") + folder + QLatin1Char('/') + syncRecordName());
        result.ok = false;
    }
    return result;
}

QString programAppDir()
{
    static const QString dir = [] {
        const AppFolderChoice choice = chooseAppFolder(programDir(), QStringLiteral(ZELT_DATA_FROM_BIN));
        if (choice.kind != AppFolderChoice::Kind::PerUser) {
            return choice.folder;
        }
        const SyncResult sync = syncAppFolder(choice.dataSource, choice.folder);
        if (sync.ok) {
            return choice.folder;
        }
        const bool usable = QFileInfo(choice.folder + QStringLiteral("/Resource")).isDir();
        qWarning("zelt: the application folder %s could not be brought up to date with %s: %s%s",
                 qUtf8Printable(choice.folder), qUtf8Printable(choice.dataSource),
                 qUtf8Printable(sync.errors.join(QStringLiteral("; "))),
                 usable ? "" : "; using the installed data, where nothing can be saved");
        return usable ? choice.folder : choice.dataSource;
    }();
    return dir;
}

QString foldersHelp(const QString &installedData)
{
    // One entry per line: the name, then its description from column 31 on.
    const auto entry = [](const QString &name, const QString &text) {
        const QString head = QStringLiteral("  ") + name;
        return (head.size() < 31 ? head.leftJustified(31) : head + QStringLiteral("  ")) + text + QLatin1Char('\n');
    };
    return QStringLiteral("Environment:\n") +
           entry(QStringLiteral("ZELT_APP_DIR"),
                 QStringLiteral("application folder (question bank, help file, saved exam), used instead\n"
                                "                               of the folders below")) +
           entry(QStringLiteral("ZELT_DRIVES"),
                 QStringLiteral("folder of the drive folders (drive_c is drive C:); default\n"
                                "                               $XDG_DATA_HOME/zelt")) +
           entry(QStringLiteral("ZELT_BANK_PASSWORD"),
                 QStringLiteral("password of the question-bank archives, for a bank packed with\n"
                                "                               another one")) +
           entry(QStringLiteral("XDG_DATA_HOME"),
                 QStringLiteral("base of the per-user folders; default ~/.local/share")) +
           QStringLiteral("\nFiles:\n") +
           entry(installedData, QStringLiteral("installed data: question bank (Resource/TC001.zip ... TC010.zip),\n"
                                               "                               DOS programs, help file, web page")) +
           entry(QStringLiteral("~/.local/share/zelt/app"),
                 QStringLiteral("per-user application folder of an installed copy: the installed\n"
                                "                               data, brought up to date at each start, and the\n"
                                "                               saved exam (Reload, MyTestTime, MyNumberT)")) +
           entry(QStringLiteral("~/.local/share/zelt/drive_c"),
                 QStringLiteral("drive C: with the examinee folder C:\\WEXAM\\24010001 and the\n"
                                "                               DOS-box folder C:\\vomp")) +
           QStringLiteral("A program run from its build folder uses that folder as its application folder.\n");
}

} // namespace zelt::paths
