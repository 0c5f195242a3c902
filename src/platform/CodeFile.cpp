/*
 * Reads and writes the candidate's program files as GBK text, and fingerprints what is on disk so
 * that changes made by other programs can be noticed. readCodeFile and diskStamp read through
 * readRegularFile, confined to the file's own folder. Each builds its DiskStamp from the same
 * bytes it decodes, so the stamp matches the returned text exactly. writeCodeFile encodes the
 * whole text first and touches the disk, through replaceFile, only when every character has a GBK
 * form. Its result carries the stamp of the bytes written, so a later changedOnDisk compares
 * against the saved state rather than the state when the file was read.
 */
#include "platform/CodeFile.h"

#include "platform/Gbk.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace zelt::platform
{

namespace
{

DiskStamp stampOf(const QByteArray &bytes, const QFileInfo &info)
{
    // Size and hash come from the bytes already in hand, never from a second read, so they
    // describe exactly what was decoded or written; only the time is taken from the file's
    // metadata.
    DiskStamp s;
    s.exists = true;
    s.size = bytes.size();
    s.modified = info.lastModified();
    s.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return s;
}

QString folderOf(const QString &hostPath)
{
    return QFileInfo(hostPath).absolutePath();
}

// The first character of line without a GBK form, as its column (from 0) and the character; -1 when none.
qsizetype firstUnencodable(const QString &line, QString &character)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is tested as one two-unit string so that a character outside the basic
        // plane is judged whole; the returned index is that of its first UTF-16 unit, and the step
        // below skips the second.
        const qsizetype width = (line[i].isHighSurrogate() && i + 1 < line.size()) ? 2 : 1;
        const QString c = line.mid(i, width);
        if (!gbk::canEncode(c)) {
            character = c;
            return i;
        }
        i += width - 1;
    }
    return -1;
}

} // namespace

CodeText readCodeFile(const QString &hostPath)
{
    const QByteArray bytes = readRegularFile(hostPath, maxReadBytes, folderOf(hostPath));
    CodeText code;
    code.stamp = stampOf(bytes, QFileInfo(hostPath));
    // A single CR LF anywhere marks the whole file, so a file mixing line ends is written back
    // with CR LF throughout.
    code.crlf = bytes.contains("\r\n");
    code.text = gbk::decode(bytes);
    code.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return code;
}

DiskStamp diskStamp(const QString &hostPath)
{
    try {
        const QByteArray bytes = readRegularFile(hostPath, maxReadBytes, folderOf(hostPath));
        return stampOf(bytes, QFileInfo(hostPath));
    } catch (const ReadFailure &) {
        // Any ReadFailure gives the default stamp, whose exists is false, so changedOnDisk reports
        // a file that vanished or became unreadable as changed.
        return DiskStamp();
    }
}

bool changedOnDisk(const QString &hostPath, const DiskStamp &stamp)
{
    return diskStamp(hostPath) != stamp;
}

QString SaveResult::message() const
{
    switch (outcome) {
    case Outcome::Saved:
        return QString();
    case Outcome::NotEncodable:
        return QStringLiteral("第%1行第%2列的字符“%3”无法用GBK编码保存，文件未保存。请删除或替换该字符。")
            .arg(line)
            .arg(column)
            .arg(character);
    case Outcome::WriteFailed:
        return QStringLiteral("文件未能保存：") + failure;
    }
    return QString();
}

QString replaceFile(const QString &hostPath, const QByteArray &bytes)
{
    const QFileInfo target(hostPath);
    // The temporary sits in the target's own folder so that the final rename never crosses file
    // systems; on every early return below, QTemporaryFile deletes it and the target is left
    // untouched.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        return QStringLiteral("无法在文件夹中创建临时文件（") + temporary.errorString() + QStringLiteral("）");
    }
    if (temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        return QStringLiteral("写入失败（") + temporary.errorString() + QStringLiteral("）");
    }
    // The bytes are forced to disk before the rename, so the name never points at data that a
    // crash could still lose.
    if (::fsync(temporary.handle()) != 0) {
        return QStringLiteral("写入磁盘失败（") + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("）");
    }
    // The file keeps its permissions; a link is replaced by the file, so a save never writes outside the folder.
    if (target.isFile() && !target.isSymLink()) {
        temporary.setPermissions(QFile::permissions(hostPath));
    } else {
        temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther);
    }
    temporary.close();
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(hostPath).constData()) !=
        0) {
        return QStringLiteral("无法替换原文件（") + QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("）");
    }
    // After the rename the temporary name no longer holds this file, so automatic removal is
    // switched off before the destructor runs.
    temporary.setAutoRemove(false);
    return QString();
}

SaveResult writeCodeFile(const QString &hostPath, const QString &text, bool crlf)
{
    SaveResult result;
    std::optional<QByteArray> bytes = gbk::encodeExact(text);
    if (!bytes) {
        // Encoding failed somewhere, so each line is scanned to report the first bad character;
        // line and column are counted from 1.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qsizetype at = firstUnencodable(lines[i], result.character);
            if (at >= 0) {
                result.outcome = SaveResult::Outcome::NotEncodable;
                result.line = static_cast<int>(i + 1);
                result.column = static_cast<int>(at + 1);
                return result;
            }
        }
        // Each line alone has a GBK form, the whole does not: no such text is known, but nothing lossy is written.
        result.failure = QStringLiteral("文本无法用GBK编码");
        return result;
    }
    if (crlf) {
        // Any CR LF already in the text is collapsed first so that it does not become CR CR LF:
        // "a\r\nb\n" becomes "a\nb\n", then "a\r\nb\r\n".
        bytes->replace("\r\n", "\n");
        bytes->replace("\n", "\r\n");
    }
    result.failure = replaceFile(hostPath, *bytes);
    if (!result.failure.isEmpty()) {
        return result;
    }
    result.outcome = SaveResult::Outcome::Saved;
    // The stamp is taken from the bytes just written, with the time of the renamed file.
    result.stamp = stampOf(*bytes, QFileInfo(hostPath));
    return result;
}

} // namespace zelt::platform
