#pragma once

#include "platform/Failure.h"

#include <QString>
#include <QStringList>
#include <optional>

// Extraction of one question-set archive. The caller builds the settings (settingsForDraw() gives those of a draw),
// calls UnzipArchive() and gets back what happened; a draw judges the result by the files it finds, tools by the
// failure it names.
namespace zelt::paper::VBUnzBas
{

/// Bounds of one extraction, far above any question set. An archive that crosses one is refused as a whole.
struct Limits {
    qint64 totalBytes = 64 * 1024 * 1024; ///< bytes written for all entries together, counted while writing
    qint32 entries = 10000;               ///< entries in the archive, whatever their kind
    qint32 depth = 32;                    ///< folder levels of a stored name (the file counts as one)
    qint32 nameLength = 260;              ///< characters of a stored name
};

/// The settings of one extraction. A default-constructed value has every flag 0, every text and list empty and
/// the default limits.
struct UnzSettings {
    QString UnzZipFile;            ///< archive path (Windows or host path); empty: nothing is unpacked
    QString UnzTargetDir;          ///< folder to unpack into
    qint16 UnzPromptOverwrite = 0; ///< ask before replacing an existing file
    qint16 UnzOverwrite = 0;       ///< replace existing files without asking
    qint16 UnzShowComment = 0;     ///< show the archive comment (there is nowhere to show it)
    qint16 UnzListOnly = 0;        ///< list the entries in the messages, write nothing
    qint16 UnzKeepDirs = 0;        ///< recreate the stored folders below the target folder
    qint16 UnzPasswordSkip = 0;    ///< stop supplying the password
    QStringList UnzIncludeNames;   ///< up to 100 names; count 0 means all entries
    qint32 UnzIncludeCount = 0;    ///< how many of UnzIncludeNames apply
    QStringList UnzExcludeNames;   ///< entries to leave out, matched like UnzIncludeNames
    qint32 UnzExcludeCount = 0;    ///< how many of UnzExcludeNames apply
    Limits UnzLimits;              ///< bounds of the extraction
};

/// What made an extraction fail.
/// NoArchive: UnzZipFile empty, missing or not a regular file. NotAnArchive: not a ZIP file. WrongPassword: an
/// encrypted entry could not be decrypted (wrong or no password). Damaged: an entry could not be read or written.
/// Refused: an entry was unsafe (its path leaves the target folder, a link, a device) and was skipped.
/// OverLimit: the archive crossed one of UnzLimits; everything this extraction had created was removed again.
enum class UnzFault { NoArchive, NotAnArchive, WrongPassword, Damaged, Refused, OverLimit };

/// Failure of an extraction. For WrongPassword, Damaged and Refused the other entries were extracted; the first of
/// these three that applies is the fault, and the description names its first entry.
class UnzipFailure : public platform::Failure
{
  public:
    UnzipFailure(UnzFault fault, const QString &description) : platform::Failure(description), m_fault(fault) {}
    UnzFault fault() const { return m_fault; }

  private:
    UnzFault m_fault;
};

/// What one extraction did.
struct UnzResult {
    QString UnzMessages;                 ///< what the extraction reported, line by line; shown nowhere
    qint32 extracted = 0;                ///< files written (new or replacing one)
    qint32 skipped = 0;                  ///< existing files left as they were
    qint32 failed = 0;                   ///< entries that could not be written, could not be read or were refused
    std::optional<UnzipFailure> failure; ///< why the extraction failed; nothing when it succeeded

    bool ok() const { return !failure; }
};

/// The settings a paper drawing uses: keep dirs, prompt before overwrite, no overwrite, no comment, no listing,
/// password on, empty name lists, for the archive zipFile and the target folder targetDir.
UnzSettings settingsForDraw(const QString &zipFile, const QString &targetDir);

/// Runs one extraction. A user who cancelled the overwrite question is no failure. Folders created for entries
/// that could not be written are removed again. Time grows linearly with the number of entries and their depth.
UnzResult UnzipArchive(const UnzSettings &settings);

} // namespace zelt::paper::VBUnzBas
