/*
 * Finds which entries of a ZIP archive carry the UTF-8 name flag, by locating the
 * end-of-central-directory record near the end of the file and then walking the central directory
 * it points to. The two little-endian readers decode the fixed fields of both kinds of record. A
 * failed open, seek or signature check, or an out-of-range size, ends the search early and returns
 * whatever names were collected up to that point.
 */
#include "paper/ZipSupport.h"

#include <QFile>

namespace zelt::paper::zipsupport
{

namespace
{

quint32 le16(const QByteArray &b, qsizetype at)
{
    return static_cast<quint8>(b[at]) | (static_cast<quint32>(static_cast<quint8>(b[at + 1])) << 8);
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return le16(b, at) | (le16(b, at + 2) << 16);
}

constexpr quint32 endOfCentralDirectory = 0x06054b50;
constexpr quint32 centralRecord = 0x02014b50;
constexpr qsizetype endRecordSize = 22;
constexpr qsizetype centralRecordSize = 46;
constexpr quint32 utf8NameFlag = 0x0800;

} // namespace

QSet<QByteArray> utf8NamedEntries(const QString &hostZip, qint64 maxDirectoryBytes)
{
    QSet<QByteArray> names;
    QFile f(hostZip);
    if (!f.open(QIODevice::ReadOnly)) {
        return names;
    }
    const qint64 size = f.size();
    // The end record is 22 bytes plus a comment of up to 0xFFFF bytes, so it lies within the last
    // 65,557 bytes, or anywhere in a shorter file.
    const qint64 tail = qMin<qint64>(size, endRecordSize + 0xFFFF);
    if (tail < endRecordSize || !f.seek(size - tail)) {
        return names;
    }
    const QByteArray end = f.read(tail);
    qsizetype at = end.size() - endRecordSize;
    // The scan runs backward from the last position where a whole end record fits. For a
    // 1,000-byte file it starts at offset 978.
    while (at >= 0 && le32(end, at) != endOfCentralDirectory) {
        --at;
    }
    if (at < 0) {
        return names;
    }
    // In the end record, offset 12 holds the central directory's size and offset 16 its start in
    // the file.
    const quint32 cdSize = le32(end, at + 12);
    const quint32 cdOffset = le32(end, at + 16);
    // Archives over 4 GB (zip64) never hold a question set; their names are decoded without the flag.
    if (cdOffset == 0xFFFFFFFFu || static_cast<qint64>(cdOffset) + cdSize > size || cdSize > maxDirectoryBytes ||
        !f.seek(cdOffset)) {
        return names;
    }
    const QByteArray cd = f.read(cdSize);
    qsizetype pos = 0;
    while (pos + centralRecordSize <= cd.size() && le32(cd, pos) == centralRecord) {
        const quint32 flags = le16(cd, pos + 8);
        const qsizetype nameLength = le16(cd, pos + 28);
        const qsizetype extraLength = le16(cd, pos + 30);
        const qsizetype commentLength = le16(cd, pos + 32);
        // A name that runs past the bytes read ends the walk, and the names found before it are
        // kept.
        if (pos + centralRecordSize + nameLength > cd.size()) {
            break;
        }
        if (flags & utf8NameFlag) {
            names.insert(cd.mid(pos + centralRecordSize, nameLength));
        }
        // Each record is 46 fixed bytes followed by its name, extra field and comment. A 10-byte
        // name with no extra field or comment advances pos by 56.
        pos += centralRecordSize + nameLength + extraLength + commentLength;
    }
    return names;
}

} // namespace zelt::paper::zipsupport
