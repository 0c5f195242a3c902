#include "startup/FileServices.h"

#include "platform/Failure.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <optional>

namespace zelt::startup
{

namespace
{

QString host(const QString &path)
{
    return platform::paths::hostPath(path);
}

// Descriptions name the path the way the program speaks it, never the host folder it maps to.
[[noreturn]] void fail(const QString &what, const QString &path)
{
    throw platform::Failure(what + QStringLiteral(": ") + platform::paths::shownPath(path));
}

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

void makeWritable(const QString &hostFile)
{
    QFileDevice::Permissions p = QFile::permissions(hostFile) | QFileDevice::WriteOwner | QFileDevice::ReadOwner;
    if (QFileInfo(hostFile).isDir()) {
        p |= QFileDevice::ExeOwner;
    }
    QFile::setPermissions(hostFile, p);
}

// Removes the content of dir and dir itself. Returns false at the first entry that could not be removed.
bool removeTree(const QString &dir, bool force)
{
    if (force) {
        makeWritable(dir);
    }
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo fi(entry);
        if (fi.isSymLink()) {
            if (!QFile::remove(entry)) {
                return false;
            }
        } else if (fi.isDir()) {
            if (!removeTree(entry, force)) {
                return false;
            }
        } else {
            // The owner write bit plays the read-only attribute (root could write anyway).
            if (!fi.permission(QFileDevice::WriteOwner)) {
                if (!force) {
                    return false;
                }
                makeWritable(entry);
            }
            if (!QFile::remove(entry)) {
                return false;
            }
        }
    }
    return QDir().rmdir(dir);
}

// The names in folder, by their case-folded form: Windows matches names without regard to letter case.
QHash<QString, QString> namesByFoldedCase(const QString &folder)
{
    QHash<QString, QString> names;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        names.insert(name.toCaseFolded(), name);
    }
    return names;
}

// Copies the entries of from into to. Without skipped the first failure ends the copy; with it a failing entry is
// counted there and the copy goes on with the next one.
void copyTree(const QString &root, const QString &from, const QString &to, int *skipped)
{
    QDir().mkpath(to);
    // A file or folder of the same name in another letter case is replaced or merged into, keeping its name.
    const QHash<QString, QString> existing = namesByFoldedCase(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const auto there = existing.constFind(fi.fileName().toCaseFolded());
        const bool targetExists = there != existing.cend();
        const QString target = to + QLatin1Char('/') + (targetExists ? *there : fi.fileName());
        const auto copyEntry = [&] {
            if (fi.isSymLink()) {
                // Only a link to a file inside the copied folder is copied (as a file); others are left out.
                const QString resolved = fi.canonicalFilePath();
                if (resolved.isEmpty() || !isInside(root, resolved) || QFileInfo(resolved).isDir()) {
                    return;
                }
            }
            if (fi.isDir()) {
                if (targetExists && !QFileInfo(target).isDir()) {
                    fail(platform::errors::fileAlreadyExists(), target);
                }
                copyTree(root, it.filePath(), target, skipped);
                return;
            }
            if (targetExists && (QFileInfo(target).isDir() || !QFile::remove(target))) {
                fail(platform::errors::permissionDenied(), target);
            }
            if (!QFile::copy(it.filePath(), target)) {
                fail(platform::errors::permissionDenied(), target);
            }
        };
        if (!skipped) {
            copyEntry();
        } else if (!platform::continueOnError(copyEntry)) {
            ++*skipped;
        }
    }
}

QString writeFailed(const QFile &f)
{
    return QStringLiteral("写入失败（%1）").arg(f.errorString());
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    platform::paths::ensureDrive(path);
    QFile f(host(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(writeFailed(f), path);
    }
    // A full disk often shows only when the buffered bytes reach it: at the flush or the close.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        fail(writeFailed(f), path);
    }
    f.close();
    if (f.error() != QFileDevice::NoError) {
        fail(writeFailed(f), path);
    }
}

} // namespace

bool NameExists(const QString &path)
{
    const QFileInfo fi(host(path));
    return fi.exists() || fi.isSymLink();
}

bool FileExists(const QString &path)
{
    const QFileInfo fi(host(path));
    return fi.exists() && !fi.isDir();
}

bool FolderExists(const QString &path)
{
    return QFileInfo(host(path)).isDir();
}

void CreateFolder(const QString &path)
{
    platform::paths::ensureDrive(path);
    const QString h = host(path);
    const QFileInfo fi(h);
    if (fi.exists() || fi.isSymLink()) {
        fail(platform::errors::fileAlreadyExists(), path);
    }
    if (!QDir().mkdir(h)) {
        fail(platform::errors::pathNotFound(), path);
    }
}

void CopyFile(const QString &from, const QString &to)
{
    platform::paths::ensureDrive(to);
    const QString src = host(from);
    const QString dst = host(to);
    if (!QFileInfo(src).isFile()) {
        fail(platform::errors::fileNotFound(), from);
    }
    const QFileInfo target(dst);
    if (target.isDir()) {
        fail(platform::errors::permissionDenied(), to);
    }
    if (target.exists()) {
        // Copying a file onto itself (also under another letter case or through a link) leaves it as it is;
        // removing the destination first would remove the source.
        if (target.canonicalFilePath() == QFileInfo(src).canonicalFilePath()) {
            return;
        }
        if (!QFile::remove(dst)) {
            fail(platform::errors::permissionDenied(), to);
        }
    }
    if (!QFile::copy(src, dst)) {
        fail(platform::errors::pathNotFound(), to);
    }
}

namespace
{
// Copies the folder from into the existing folder to; skipped counts the files left out (null: none may be).
void copyFolder(const QString &from, const QString &to, int *skipped)
{
    const QString src = host(from);
    const QString dst = host(to);
    if (!QFileInfo(src).isDir()) {
        fail(platform::errors::pathNotFound(), from);
    }
    if (!QFileInfo(dst).isDir()) {
        fail(platform::errors::pathNotFound(), to);
    }
    copyTree(QFileInfo(src).canonicalFilePath(), src, dst, skipped);
}
} // namespace

void CopyFolder(const QString &from, const QString &to)
{
    copyFolder(from, to, nullptr);
}

bool CopyFolderSkippingFailures(const QString &from, const QString &to)
{
    int skipped = 0;
    copyFolder(from, to, &skipped);
    return skipped == 0;
}

void DeleteFolder(const QString &path, bool force)
{
    const QString h = host(path);
    const QFileInfo fi(h);
    if (fi.isSymLink() || !fi.isDir()) {
        fail(platform::errors::pathNotFound(), path);
    }
    if (!removeTree(h, force)) {
        fail(platform::errors::permissionDenied(), path);
    }
}

void DeleteFile(const QString &path)
{
    const QString h = host(path);
    const QFileInfo fi(h);
    if (fi.isDir() || (!fi.exists() && !fi.isSymLink())) {
        fail(platform::errors::fileNotFound(), path);
    }
    if (!QFile::remove(h)) {
        fail(platform::errors::permissionDenied(), path);
    }
}

void WriteLines(const QString &path, const QStringList &texts)
{
    QByteArray out;
    for (const QString &t : texts) {
        out += platform::gbk::encode(t);
        out += "\r\n";
    }
    writeBytes(path, out);
}

void WriteFields(const QString &path, const QVariantList &values)
{
    QByteArray out;
    for (const QVariant &v : values) {
        if (v.typeId() == QMetaType::QString) {
            out += '"' + platform::gbk::encode(v.toString()) + '"';
        } else {
            out += platform::gbk::encode(v.toString());
        }
        out += "\r\n";
    }
    writeBytes(path, out);
}

QString ReadFirstField(const QString &path)
{
    const QString text = ReadWholeFile(path);
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    if (i < text.size() && text[i] == QLatin1Char('"')) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
        return end < 0 ? text.mid(i + 1) : text.mid(i + 1, end - i - 1);
    }
    qsizetype end = i;
    while (end < text.size() && text[end] != QLatin1Char(',') && text[end] != QLatin1Char('\r') &&
           text[end] != QLatin1Char('\n')) {
        ++end;
    }
    return text.mid(i, end - i).trimmed();
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    ForEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QStringList ReadLines(const QString &path, const QString &within)
{
    return SplitLines(ReadWholeFile(path, within));
}

QString ReadWholeFile(const QString &path, const QString &within)
{
    return platform::gbk::decode(ReadBytes(path, within));
}

QString readProblemText(platform::ReadProblem problem)
{
    using platform::ReadProblem;
    switch (problem) {
    case ReadProblem::Missing:
        return platform::errors::fileNotFound();
    case ReadProblem::NotRegular:
        return QStringLiteral("不是普通文件");
    case ReadProblem::TooLarge:
        return QStringLiteral("文件过大（超过%1字节）").arg(platform::maxReadBytes);
    case ReadProblem::Denied:
        return platform::errors::permissionDenied();
    case ReadProblem::LinkOutside:
        return QStringLiteral("链接指向文件夹以外");
    case ReadProblem::ReadError:
        return QStringLiteral("读取错误");
    }
    return QString();
}

QByteArray ReadBytes(const QString &path, const QString &within)
{
    const auto read = [&](const QString &hostFile, const QString &folder) {
        try {
            return platform::readRegularFile(hostFile, platform::maxReadBytes, folder);
        } catch (const platform::ReadFailure &f) {
            throw platform::ReadFailure(f.problem(), readProblemText(f.problem()) + QStringLiteral(": ") +
                                                         platform::paths::shownPath(path));
        }
    };
    // A host path (it starts with "/"; its separators may be either slash) written plainly: no empty, "." or ".."
    // component, no trailing separator.
    const auto plainHostPath = [](const QString &p) -> std::optional<QString> {
        if (!p.startsWith(QLatin1Char('/'))) {
            return std::nullopt;
        }
        QString direct = p;
        direct.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QStringView v = direct;
        qsizetype start = 1;
        for (qsizetype i = 1; i <= v.size(); ++i) {
            if (i == v.size() || v[i] == QLatin1Char('/')) {
                const QStringView component = v.sliced(start, i - start);
                if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String("..")) {
                    return std::nullopt;
                }
                start = i + 1;
            }
        }
        return direct;
    };
    // A host path that names the file exactly is read as it is (inside the folder as it is written); only when
    // nothing has that name are the components matched without regard to letter case.
    if (path.startsWith(QLatin1Char('/'))) {
        if (const std::optional<QString> direct = plainHostPath(path)) {
            const std::optional<QString> folder =
                within.isEmpty() ? std::optional<QString>(QString()) : plainHostPath(within);
            try {
                return read(*direct, folder ? *folder : host(within));
            } catch (const platform::ReadFailure &f) {
                if (f.problem() != platform::ReadProblem::Missing) {
                    throw;
                }
            }
        }
    }
    return read(host(path), within.isEmpty() ? QString() : host(within));
}

} // namespace zelt::startup
