#pragma once

#include <QString>
#include <QStringList>

// Extraction of one question-set archive. The caller fills the settings, clears UnzMessages and calls
// UnzipArchive(); it judges the result by the files it finds (UnzLastResult tells tools why nothing arrived).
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

/// Outcome of the last UnzipArchive() call, for tools that must say why a set cannot be opened.
/// NoArchive: UnzZipFile empty or missing. NotAnArchive: not a ZIP file. WrongPassword: an encrypted entry
/// could not be decrypted (wrong or no password). Damaged: an entry could not be read or written, or was refused
/// (unsafe path, link). Cancelled: the user cancelled an overwrite question; the rest was extracted.
/// When several apply, the first of WrongPassword, Damaged, Cancelled wins.
enum class UnzResult { Ok, NoArchive, NotAnArchive, WrongPassword, Damaged, Cancelled };
extern UnzResult UnzLastResult;

/// Sets the flags the paper drawing uses (keep dirs, prompt before overwrite, no overwrite, no comment,
/// no listing, password on, empty name lists), the archive and the target folder, and clears UnzMessages.
void prepareForDraw(const QString &zipFile, const QString &targetDir);

/// Puts every setting back to 0 or empty, as at program start.
void resetSettings();

/// Runs one extraction of UnzZipFile into UnzTargetDir.
void UnzipArchive();

} // namespace zelt::VBUnzBas
