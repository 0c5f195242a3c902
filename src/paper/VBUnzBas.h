#pragma once

#include "platform/Failure.h"

#include <QString>
#include <QStringList>

// Extraction of one question-set archive. The caller fills the settings, clears UnzMessages and calls
// UnzipArchive(); a draw judges the result by the files it finds, tools by the failure it throws.
namespace zelt::VBUnzBas
{

extern QString UnzZipFile;        ///< archive path (Windows or host path); empty: nothing is unpacked
extern QString UnzTargetDir;      ///< folder to unpack into
extern qint16 UnzPromptOverwrite; ///< ask before replacing an existing file
extern qint16 UnzOverwrite;       ///< replace existing files without asking
extern qint16 UnzShowComment;
extern qint16 UnzListOnly;
extern qint16 UnzKeepDirs;          ///< recreate the stored folders below the target folder
extern qint16 UnzPasswordSkip;      ///< stop supplying the password
extern QStringList UnzIncludeNames; ///< up to 100 names; count 0 means all entries
extern qint32 UnzIncludeCount;
extern QStringList UnzExcludeNames;
extern qint32 UnzExcludeCount;
extern QString UnzMessages; ///< what the extraction reported during the last call; shown nowhere

/// Bounds of one extraction, far above any question set. An archive that crosses one is refused as a whole.
struct Limits {
    qint64 totalBytes = 64 * 1024 * 1024; ///< bytes written for all entries together, counted while writing
    qint32 entries = 10000;               ///< entries in the archive, whatever their kind
    qint32 depth = 32;                    ///< folder levels of a stored name (the file counts as one)
    qint32 nameLength = 260;              ///< characters of a stored name
};
extern Limits UnzLimits;

/// What made an extraction fail.
/// NoArchive: UnzZipFile empty, missing or not a regular file. NotAnArchive: not a ZIP file. WrongPassword: an
/// encrypted entry could not be decrypted (wrong or no password). Damaged: an entry could not be read or written.
/// Refused: an entry was unsafe (its path leaves the target folder, a link, a device) and was skipped.
/// OverLimit: the archive crossed one of UnzLimits; everything this extraction had created was removed again.
enum class UnzFault { NoArchive, NotAnArchive, WrongPassword, Damaged, Refused, OverLimit };

/// Failure of UnzipArchive(). For WrongPassword, Damaged and Refused the other entries were extracted; the
/// first of these three that applies is the fault, and the description names its first entry.
class UnzipFailure : public Failure
{
  public:
    UnzipFailure(UnzFault fault, const QString &description) : Failure(description), m_fault(fault) {}
    UnzFault fault() const { return m_fault; }

  private:
    UnzFault m_fault;
};

/// Sets the flags the paper drawing uses (keep dirs, prompt before overwrite, no overwrite, no comment,
/// no listing, password on, empty name lists), the archive and the target folder, and clears UnzMessages.
void prepareForDraw(const QString &zipFile, const QString &targetDir);

/// Puts every setting back to 0, empty or its default, as at program start.
void resetSettings();

/// Runs one extraction of UnzZipFile into UnzTargetDir. Throws UnzipFailure when something went wrong; a user who
/// cancelled the overwrite question is no failure. Folders created for entries that could not be written are
/// removed again. Time grows linearly with the number of entries and their depth.
void UnzipArchive();

} // namespace zelt::VBUnzBas
