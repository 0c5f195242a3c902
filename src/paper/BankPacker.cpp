/*
 * Packs a question-bank folder into a ZipCrypto-encrypted ZIP through libarchive, with GBK names
 * and GBK text contents. packBank walks the folder and turns each file into a ZipItem: a GBK name,
 * bytes from bankBytes, and DOS line ends for C sources. It then appends a fresh marker file and
 * hands the list to writeZip. writeZip streams the archive through a QSaveFile and turns every
 * error into a platform::Failure.
 */
#include "paper/BankPacker.h"

#include "paper/BankSettings.h"
#include "platform/AppLayout.h"
#include "platform/CtypeLocale.h"
#include "platform/Failure.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace zelt::paper::bank
{

namespace
{

// These deleters let unique_ptr free the libarchive writer and each entry on every exit, including
// a thrown failure.
struct WriterCloser {
    void operator()(struct archive *a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(struct archive_entry *e) const { archive_entry_free(e); }
};

// libarchive's write callback reports the whole length written, or -1 on a short write so that
// libarchive treats it as an error.
la_ssize_t writeToSaveFile(struct archive *, void *client, const void *buffer, size_t length)
{
    auto *out = static_cast<QSaveFile *>(client);
    const qint64 n = out->write(static_cast<const char *>(buffer), static_cast<qint64>(length));
    return n == static_cast<qint64>(length) ? static_cast<la_ssize_t>(n) : -1;
}

// Adds libarchive's own message to the description when it has one.
[[noreturn]] void writerError(struct archive *w, const QString &what)
{
    const char *e = archive_error_string(w);
    throw platform::Failure(what + (e ? QStringLiteral(": ") + QString::fromLocal8Bit(e) : QString()));
}

QString markerLogPath()
{
    return platform::layout::setInfoName() + QLatin1Char('/') + markerLogName();
}

} // namespace

void writeZip(const QString &outZip, const QList<ZipItem> &items, const QByteArray &password, bool encrypt)
{
    // An encrypted archive with an empty password is refused before anything on disk is touched.
    if (encrypt && password.isEmpty()) {
        throw platform::Failure(QStringLiteral("no password for an encrypted archive"));
    }
    const QFileInfo outInfo(outZip);
    // The archive replaces a regular file only: a device, FIFO, socket or folder of that name (also behind a
    // link) stays as it is.
    struct stat st {
    };
    // A missing target passes, since stat then fails; only an existing target that is not a
    // regular file is refused.
    if (::stat(QFile::encodeName(outInfo.absoluteFilePath()).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        throw platform::Failure(QStringLiteral("%1 is not a regular file; it was left as it is").arg(outZip));
    }
    if (!QDir().mkpath(outInfo.absolutePath())) {
        throw platform::Failure(QStringLiteral("cannot create folder %1").arg(outInfo.absolutePath()));
    }
    // QSaveFile writes a temporary file and renames it onto the target only on commit, so a failed
    // run leaves any existing archive as it was.
    QSaveFile out(outInfo.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly)) {
        throw platform::Failure(QStringLiteral("cannot write %1: %2").arg(outZip, out.errorString()));
    }

    // In the "C" character locale libarchive copies names as bytes and sets no UTF-8 flag.
    const platform::ScopedCtypeLocale plain("C");
    std::unique_ptr<struct archive, WriterCloser> writer(archive_write_new());
    struct archive *w = writer.get();
    if (archive_write_set_format_zip(w) != ARCHIVE_OK) {
        writerError(w, QStringLiteral("ZIP format unavailable"));
    }
    if (encrypt) {
        if (archive_write_set_options(w, "zip:encryption=zipcrypt") != ARCHIVE_OK) {
            writerError(w, QStringLiteral("ZipCrypto encryption unavailable"));
        }
        if (archive_write_set_passphrase(w, password.constData()) != ARCHIVE_OK) {
            writerError(w, QStringLiteral("cannot set the password"));
        }
    }
    // A last block of one byte means no padding follows the archive, so the file ends where the
    // ZIP data ends.
    archive_write_set_bytes_in_last_block(w, 1);
    if (archive_write_open(w, &out, nullptr, writeToSaveFile, nullptr) != ARCHIVE_OK) {
        // Each failure cancels the save file before throwing, so commit is never reached and the
        // temporary file is dropped.
        out.cancelWriting();
        writerError(w, QStringLiteral("cannot start %1").arg(outZip));
    }
    // Taken once, so every item without its own time gets the same timestamp.
    const QDateTime now = QDateTime::currentDateTime();
    for (const ZipItem &item : items) {
        std::unique_ptr<struct archive_entry, EntryFree> entry(archive_entry_new());
        struct archive_entry *e = entry.get();
        archive_entry_copy_pathname(e, item.name.constData());
        archive_entry_set_mtime(e, item.modified.value_or(now).toSecsSinceEpoch(), 0);
        switch (item.kind) {
        case ZipItem::Kind::File:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, item.content.size());
            break;
        case ZipItem::Kind::Folder:
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            archive_entry_set_size(e, 0);
            break;
        case ZipItem::Kind::Symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_copy_symlink(e, item.content.constData());
            break;
        }
        // Warnings are accepted; only results below ARCHIVE_WARN, which are failed or fatal,
        // abort.
        if (archive_write_header(w, e) < ARCHIVE_WARN) {
            out.cancelWriting();
            writerError(w, QStringLiteral("cannot add %1").arg(QString::fromLatin1(item.name)));
        }
        // Only a non-empty file carries data; a folder, a link or an empty file gets a header
        // alone.
        if (item.kind == ZipItem::Kind::File && !item.content.isEmpty()) {
            const la_ssize_t n =
                archive_write_data(w, item.content.constData(), static_cast<size_t>(item.content.size()));
            if (n != item.content.size()) {
                out.cancelWriting();
                writerError(w, QStringLiteral("cannot write %1").arg(QString::fromLatin1(item.name)));
            }
        }
        if (archive_write_finish_entry(w) < ARCHIVE_WARN) {
            out.cancelWriting();
            writerError(w, QStringLiteral("cannot finish %1").arg(QString::fromLatin1(item.name)));
        }
    }
    if (archive_write_close(w) != ARCHIVE_OK) {
        out.cancelWriting();
        writerError(w, QStringLiteral("cannot finish %1").arg(outZip));
    }
    // Commit is the only step that replaces the target; if it fails, the old file stays.
    if (!out.commit()) {
        throw platform::Failure(QStringLiteral("cannot write %1: %2").arg(outZip, out.errorString()));
    }
}

QByteArray bankBytes(const QByteArray &data)
{
    // A NUL byte marks binary data, which is stored byte for byte.
    if (data.contains('\0')) {
        return data;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(data);
    // Bytes that are not valid UTF-8 are kept as they are.
    if (utf8.hasError()) {
        return data;
    }
    // This is the usual case: the whole UTF-8 text converts to GBK.
    if (const std::optional<QByteArray> encoded = platform::gbk::encodeExact(text)) {
        return *encoded;
    }
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString one = text.mid(i, pair ? 2 : 1);
        if (one == QLatin1String("\n")) {
            ++line;
        } else if (!platform::gbk::canEncode(one)) {
            const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
            throw platform::Failure(
                QStringLiteral("line %1: character U+%2 (%3) has no GBK form")
                    .arg(line)
                    .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')), one));
        }
        if (pair) {
            ++i;
        }
    }
    // Reached only when every single character encodes but the text as a whole does not.
    throw platform::Failure(QStringLiteral("text has no GBK form"));
}

void packBank(const QString &sourceDir, const QString &outZip)
{
    const QFileInfo source(sourceDir);
    if (!source.isDir()) {
        throw platform::Failure(QStringLiteral("source folder not found: %1").arg(sourceDir));
    }
    const QDir root(source.absoluteFilePath());

    QStringList files;
    // Folders are listed too, so a linked folder is caught by the symlink check. Hidden and system
    // entries are listed as well, so the dot rule below, not the filter, decides what is skipped.
    QDirIterator it(root.path(), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        const QStringList parts = rel.split(QLatin1Char('/'));
        // Any path part that starts with a dot excludes the entry, for example .git/config or
        // a/.hidden.
        if (std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p.startsWith(QLatin1Char('.')); })) {
            continue;
        }
        const QFileInfo fi(path);
        if (fi.isSymLink()) {
            throw platform::Failure(QStringLiteral("%1: symbolic links are not packed").arg(rel));
        }
        if (fi.isFile()) {
            files.append(rel);
        }
    }
    // Sorting fixes the order of the entries, so of two case variants the one that sorts first is
    // named first in the error.
    std::sort(files.begin(), files.end());

    QList<ZipItem> items;
    QHash<QString, QString> seen; // lower-case path -> path
    for (const QString &rel : files) {
        // An existing marker file is skipped, since a fresh one is appended after the loop.
        if (rel.compare(markerLogPath(), Qt::CaseInsensitive) == 0) {
            continue;
        }
        // Paths are keyed in lower case, so names such as A.txt and a.txt are refused together.
        const QString key = rel.toLower();
        if (seen.contains(key)) {
            throw platform::Failure(QStringLiteral("%1 and %2 differ only in letter case").arg(seen.value(key), rel));
        }
        seen.insert(key, rel);
        const std::optional<QByteArray> name = platform::gbk::encodeExact(rel);
        if (!name) {
            throw platform::Failure(QStringLiteral("%1: the file name has no GBK form").arg(rel));
        }
        QFile f(root.filePath(rel));
        if (!f.open(QIODevice::ReadOnly)) {
            throw platform::Failure(QStringLiteral("%1: cannot read: %2").arg(rel, f.errorString()));
        }
        QByteArray stored;
        try {
            stored = bankBytes(f.readAll());
        } catch (const platform::Failure &e) {
            throw platform::Failure(QStringLiteral("%1: %2").arg(rel, e.description()));
        }
        // C sources are edited in Turbo C inside the DOS box: give them DOS line ends.
        if ((rel.endsWith(QLatin1String(".c"), Qt::CaseInsensitive) ||
             rel.endsWith(QLatin1String(".h"), Qt::CaseInsensitive)) &&
            !stored.contains('\0')) {
            // CR LF is first reduced to LF so that existing DOS ends are not doubled: "a\r\nb\n"
            // becomes "a\nb\n" and then "a\r\nb\r\n".
            stored.replace("\r\n", "\n").replace("\n", "\r\n");
        }
        items.append(ZipItem{*name, stored, ZipItem::Kind::File, QFileInfo(f).lastModified()});
    }
    // The marker goes last and has no time, so writeZip stamps it with the current time.
    const QByteArray marker = QByteArrayLiteral("ZELT question bank ") + markerText().toLatin1() + "\r\n";
    items.append(ZipItem{markerLogPath().toLatin1(), marker, ZipItem::Kind::File, std::nullopt});

    // The password bytes are overwritten with zeros whether writeZip returns or throws.
    QByteArray password = archivePassword();
    try {
        writeZip(outZip, items, password, true);
    } catch (const platform::Failure &) {
        password.fill('\0');
        throw;
    }
    password.fill('\0');
}

} // namespace zelt::paper::bank
