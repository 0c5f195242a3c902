#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include "platform/Failure.h"
#include "platform/RegularFile.h"

// Every disk operation of the program. Paths are Windows paths (drive letters, "\") or host paths; both are
// mapped by platform::paths::hostPath(). Texts are GBK on disk. An operation that fails throws platform::Failure with a
// description; the caller decides what a failure does.
namespace zelt::startup
{

bool NameExists(const QString &path);   ///< a file or a folder of that name exists
bool FileExists(const QString &path);   ///< a file (not a folder) exists; letter case does not matter
bool FolderExists(const QString &path); ///< a folder exists

/// Creates one folder whose parent exists; fails when something of that name exists or the parent is missing.
void CreateFolder(const QString &path);

/// Copies one file to a full destination path, replacing a file of that name.
void CopyFile(const QString &from, const QString &to);

/// Copies the files and subfolders of from into the folder to, replacing files of the same name and keeping
/// the others. Symbolic links that lead out of from are not followed.
void CopyFolder(const QString &from, const QString &to);

/// As CopyFolder, but an entry that cannot be copied is skipped and the copy goes on with the next one. Returns
/// true when nothing was skipped. Fails only when from or to is not a folder.
bool CopyFolderSkippingFailures(const QString &from, const QString &to);

/// Removes a folder with everything in it. Without force, a file the user cannot write makes it fail;
/// with force such files are made writable and removed. Symbolic links are removed, never followed.
void DeleteFolder(const QString &path, bool force);

/// Removes one file.
void DeleteFile(const QString &path);

/// Creates or empties the file and writes each text followed by CR LF.
void WriteLines(const QString &path, const QStringList &texts);

/// Creates or empties the file and writes one value per line: a text in double quotes, a number in decimal.
void WriteFields(const QString &path, const QVariantList &values);

/// The first value of a file written by WriteFields: a quoted text without its quotes, or an unquoted value
/// up to the first comma or line end. Leading blanks are skipped. A missing file fails; an empty file gives "".
QString ReadFirstField(const QString &path);

/// The lines of a text file. A line ends at CR, CR LF or LF; the terminator is not part of the line. within as
/// for ReadBytes.
QStringList ReadLines(const QString &path, const QString &within = QString());

/// Splits text into lines the way ReadLines does.
QStringList SplitLines(const QString &text);

/// Calls f(QStringView line) for each line of text, as SplitLines cuts it, without copying the lines.
template <typename F> void ForEachLine(QStringView text, F &&f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            f(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < n) {
        f(text.sliced(start));
    }
}

/// All bytes of a file, decoded from GBK. within as for ReadBytes.
QString ReadWholeFile(const QString &path, const QString &within = QString());

/// All bytes of a file, undecoded. Only a regular file of at most platform::maxReadBytes is read: a folder, device,
/// FIFO or socket, a larger file, or a link to anything but a regular file counts as unreadable, and nothing ever
/// blocks. With within (a folder, Windows or host path), links are followed only to files inside that folder.
/// Throws platform::ReadFailure (a Failure) whose description names the path as the program speaks it.
QByteArray ReadBytes(const QString &path, const QString &within = QString());

/// The phrase a read failure's description starts with ("文件未找到" for a missing file).
QString readProblemText(platform::ReadProblem problem);

} // namespace zelt::startup
