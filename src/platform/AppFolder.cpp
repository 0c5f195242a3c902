#include "platform/AppFolder.h"
#include "BuildInfo.h"

#include "platform/AppLayout.h"
#include "platform/ExamFolders.h"
#include "platform/PathText.h"
#include "platform/RegularFile.h"
#include "platform/UserData.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zelt::platform::paths
{

namespace
{

using Checksums = std::map<QString, QByteArray>; // relative path -> hex SHA-256

bool holdsData(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + layout::resourceName()).isDir();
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

// The record of the last sync; empty when there is none, or when it is anything but a regular file.
Checksums readRecord(const QString &folder)
{
    Checksums record;
    QByteArray text;
    try {
        text = platform::readRegularFile(folder + QLatin1Char('/') + syncRecordName(), 1024 * 1024);
    } catch (const platform::ReadFailure &) {
        return record;
    }
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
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

// ---- the per-user folder, reached through folder descriptors ----------------------------------------------
// Whatever the user's folder holds (a link placed there, a FIFO, a link to a device) is never followed and never
// opened but as a regular file: a file is replaced by renaming a new one over its name, which replaces a link
// itself rather than what it points to.

class Fd
{
  public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// The folder that holds rel inside the folder root, each step opened without following a link, and rel's last
// name; created on the way when create is set. An invalid descriptor when that did not work.
Fd folderOf(const QString &root, const QString &rel, bool create, QByteArray &name)
{
    Fd at(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QList<QByteArray> parts = QFile::encodeName(rel).split('/');
    for (qsizetype i = 0; at.get() >= 0 && i + 1 < parts.size(); ++i) {
        const QByteArray &part = parts[i];
        if (part.isEmpty() || part == "." || part == "..") {
            return Fd();
        }
        if (create && ::mkdirat(at.get(), part.constData(), 0755) != 0 && errno != EEXIST) {
            return Fd();
        }
        at = Fd(::openat(at.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    name = parts.value(parts.size() - 1);
    return at;
}

// Hex SHA-256 of the regular file rel inside root; empty when it is missing, not a regular file (a link, a FIFO,
// a device) or cannot be read.
QByteArray checksumInside(const QString &root, const QString &rel)
{
    QByteArray name;
    const Fd at = folderOf(root, rel, false, name);
    if (at.get() < 0) {
        return {};
    }
    const Fd fd(::openat(at.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {
    };
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {};
        }
        if (n == 0) {
            break;
        }
        hash.addData(QByteArrayView(buffer, n));
    }
    return hash.result().toHex();
}

// Whether anything (of any kind) has the name rel inside root.
bool existsInside(const QString &root, const QString &rel)
{
    QByteArray name;
    const Fd at = folderOf(root, rel, false, name);
    struct stat st {
    };
    return at.get() >= 0 && ::fstatat(at.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Puts the bytes from read() as the file rel inside root, as a whole: a new file next to it, renamed over the
// name, so a reader sees the old file or the new one, never a part. read() gives the next chunk, an empty one at
// the end, or nullopt on a read error. Returns an error text, or nothing.
QString replaceInside(const QString &root, const QString &rel, const std::function<std::optional<QByteArray>()> &read)
{
    QByteArray name;
    const Fd at = folderOf(root, rel, true, name);
    if (at.get() < 0) {
        return QStringLiteral("cannot create the folder of ") + root + QLatin1Char('/') + rel;
    }
    const QByteArray temporary =
        ".zelt-new-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '-' + name.left(64);
    Fd out(::openat(at.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    const QString cannotWrite = QStringLiteral("cannot write ") + root + QLatin1Char('/') + rel;
    if (out.get() < 0) {
        return cannotWrite;
    }
    const auto drop = [&](const QString &why) {
        out = Fd();
        ::unlinkat(at.get(), temporary.constData(), 0);
        return why;
    };
    for (;;) {
        const std::optional<QByteArray> chunk = read();
        if (!chunk) {
            return drop(QStringLiteral("cannot read the data for ") + rel);
        }
        if (chunk->isEmpty()) {
            break;
        }
        const char *data = chunk->constData();
        qsizetype left = chunk->size();
        while (left > 0) {
            const ssize_t n = ::write(out.get(), data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return drop(cannotWrite);
            }
            data += n;
            left -= n;
        }
    }
    if (::fsync(out.get()) != 0) {
        return drop(cannotWrite);
    }
    out = Fd();
    if (::renameat(at.get(), temporary.constData(), at.get(), name.constData()) != 0) {
        ::unlinkat(at.get(), temporary.constData(), 0);
        return cannotWrite;
    }
    return {};
}

bool writeRecord(const QString &folder, const Checksums &files)
{
    QByteArray text = "# zelt application data: SHA-256 and path of each data file at the last update\n";
    for (const auto &[rel, sum] : files) {
        text += sum + "  " + rel.toUtf8() + '\n';
    }
    bool given = false;
    return replaceInside(folder, syncRecordName(),
                         [&]() -> std::optional<QByteArray> {
                             if (given) {
                                 return QByteArray();
                             }
                             given = true;
                             return text;
                         })
        .isEmpty();
}

// Copies the data file from over rel inside folder, as a whole.
QString copyWhole(const QString &from, const QString &folder, const QString &rel)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read ") + from;
    }
    return replaceInside(folder, rel, [&]() -> std::optional<QByteArray> {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        return chunk;
    });
}

// Removes the entry rel inside folder (a link itself, never what it points to).
bool removeInside(const QString &folder, const QString &rel)
{
    QByteArray name;
    const Fd at = folderOf(folder, rel, false, name);
    return at.get() >= 0 && ::unlinkat(at.get(), name.constData(), 0) == 0;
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
    return userDataFolder() + QStringLiteral("/app");
}

AppFolderChoice chooseAppFolder(const QString &programDir, const QString &dataFromProgram,
                                const std::function<bool(const QString &)> &isWritable)
{
    const auto writable = [&](const QString &folder) {
        return isWritable ? isWritable(folder) : QFileInfo(folder).isWritable();
    };
    const QString own = QDir::cleanPath(programDir);
    if (holdsData(own)) {
        if (writable(own) && writable(own + QLatin1Char('/') + layout::resourceName())) {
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
    const auto is = [&](const QString &name) { return p.compare(name, Qt::CaseInsensitive) == 0; };
    const auto under = [&](const QString &folder) {
        return is(folder) || p.startsWith(folder + QLatin1Char('/'), Qt::CaseInsensitive);
    };
    const QString resource = layout::resourceName() + QLatin1Char('/');
    return under(layout::savedFolderName()) || is(layout::savedTimeName()) || is(layout::savedNumberName()) ||
           under(resource + layout::unpackName()) || is(resource + layout::statusFileName()) ||
           p.compare(syncRecordName(), Qt::CaseInsensitive) == 0;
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
        const auto before = last.find(rel);
        const bool unchangedData = before != last.end() && before->second == sum;
        // Up to date, or changed by the user while the data stayed the same; anything but a regular file there is
        // replaced.
        const QByteArray there = checksumInside(folder, rel);
        if (!there.isEmpty() && (unchangedData || there == sum)) {
            continue;
        }
        const QString error = copyWhole(dataDir + QLatin1Char('/') + rel, folder, rel);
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
        if (!existsInside(folder, rel) || checksumInside(folder, rel) != sum) {
            continue; // gone already, or the user's own version
        }
        if (removeInside(folder, rel)) {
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
        const bool usable = QFileInfo(choice.folder + QLatin1Char('/') + layout::resourceName()).isDir();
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
           entry(installedData,
                 QStringLiteral("installed data: question bank (") + layout::resourceName() +
                     QStringLiteral("/TC001.zip ... TC010.zip),\n"
                                    "                               DOS programs, help file, web page")) +
           entry(QStringLiteral("~/.local/share/zelt/app"),
                 QStringLiteral("per-user application folder of an installed copy: the installed\n"
                                "                               data, brought up to date at each start, and the\n"
                                "                               saved exam (Reload, MyTestTime, MyNumberT)")) +
           entry(QStringLiteral("~/.local/share/zelt/drive_c"),
                 QStringLiteral("drive C: with the examinee folder ") + fixed::examineeFolder() +
                     QStringLiteral(" and the\n                               DOS-box folder ") + fixed::vomp()) +
           QStringLiteral("A program run from its build folder uses that folder as its application folder.\n");
}

} // namespace zelt::platform::paths
