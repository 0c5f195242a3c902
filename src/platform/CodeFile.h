#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A program file as a candidate edits it: GBK bytes on disk, text inside the program. Reading notes the file's
// line ends so that saving writes them back the same way; saving replaces the file in one step and refuses text
// that GBK cannot hold rather than writing a file with lost characters.
namespace zelt::platform
{

/// What a file on disk looked like at one moment, to notice a change made by another program.
struct DiskStamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash; ///< SHA-256 of the bytes

    bool operator==(const DiskStamp &other) const = default;
};

/// The text of a program file.
struct CodeText {
    QString text;      ///< lines separated by '\n' alone
    bool crlf = false; ///< the file's lines end with CR LF (written back so)
    DiskStamp stamp;   ///< the file as it was read
};

/// Reads hostPath (a regular file, GBK, at most maxReadBytes) inside its own folder. Bytes that are not GBK become
/// U+FFFD. A file with at least one CR LF counts as a CR LF file; its CR LF pairs become '\n'. Throws ReadFailure.
CodeText readCodeFile(const QString &hostPath);

/// The stamp of hostPath now; exists is false when there is no regular file of that name.
DiskStamp diskStamp(const QString &hostPath);

/// True when hostPath differs from stamp (appeared, vanished, other size, time or bytes).
bool changedOnDisk(const QString &hostPath, const DiskStamp &stamp);

/// How a save ended.
struct SaveResult {
    enum class Outcome {
        Saved,        ///< the file holds the text now
        NotEncodable, ///< a character has no GBK form: nothing was written (line and character say where)
        WriteFailed,  ///< the file could not be written: the old file is unchanged (failure says why)
    };
    Outcome outcome = Outcome::WriteFailed;
    int line = 0;      ///< NotEncodable: the first line (from 1) holding such a character
    int column = 0;    ///< NotEncodable: its column (from 1, in characters)
    QString character; ///< NotEncodable: the character
    QString failure;   ///< WriteFailed: why, for people
    DiskStamp stamp;   ///< Saved: the file as written

    bool saved() const { return outcome == Outcome::Saved; }
    /// What went wrong, for people (Chinese); empty when saved.
    QString message() const;
};

/// Writes text (lines separated by '\n') to hostPath as GBK, with CR LF line ends when crlf. The bytes go to a
/// temporary file in the same folder first, which then replaces hostPath (a link there is replaced, not followed):
/// the file is either the old one or the new one, never half written. An existing file keeps its permissions.
SaveResult writeCodeFile(const QString &hostPath, const QString &text, bool crlf);

/// Replaces hostPath with bytes in the same way (temporary file in the same folder, then a rename). Returns an
/// empty text on success, else why it failed (for people).
QString replaceFile(const QString &hostPath, const QByteArray &bytes);

} // namespace zelt::platform
