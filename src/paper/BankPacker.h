#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Packing of the question bank: a set's readable source folder becomes the encrypted archive that a draw unpacks.
namespace zelt::paper::bank
{

/// One entry of an archive written by writeZip().
struct ZipItem {
    enum class Kind { File, Folder, Symlink };
    QByteArray name;    ///< stored name, exactly these bytes
    QByteArray content; ///< file data; for a Symlink the link target
    Kind kind = Kind::File;
    std::optional<QDateTime> modified; ///< stored time; the current time when unset
};

/// Writes items in the given order (duplicates and any names allowed) into a new ZIP archive at outZip (host
/// path), replacing an existing file only when the whole archive was written. Names are stored without the
/// UTF-8 flag. With encrypt, every entry with data is protected by ZipCrypto with password.
/// Fails with a description of what went wrong.
void writeZip(const QString &outZip, const QList<ZipItem> &items, const QByteArray &password, bool encrypt);

/// Packs the set source folder sourceDir (host path) into outZip (host path):
/// - every file below sourceDir, in sorted order of its relative path ("/"-separated; names beginning with "."
///   are left out), is one entry under that path, the name stored as GBK bytes;
/// - a file that is valid UTF-8 without NUL bytes is text and is stored converted to GBK (an initial byte-order
///   mark dropped), C sources (.c, .h) also with CR LF line ends; any other file is stored as it is;
/// - the marker log "Resource/ZELT_FREE.log" holding the marker text is added (a source file of that name is
///   replaced);
/// - every entry with data is encrypted with ZipCrypto under archivePassword() (libarchive leaves empty files
///   unencrypted); the archive replaces outZip atomically.
/// Fails, writing nothing, on a character without a GBK form (naming the file, line and character), on two
/// paths that differ only in letter case, on a symbolic link, or on a read or write error.
void packBank(const QString &sourceDir, const QString &outZip);

/// The bytes a bank source file is stored as: GBK for UTF-8 text, the data itself otherwise.
/// Fails on a character without a GBK form, naming it: "line N: character U+XXXX (c) has no GBK form".
QByteArray bankBytes(const QByteArray &data);

} // namespace zelt::paper::bank
