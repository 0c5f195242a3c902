#pragma once

#include <QString>

namespace zelt
{

/// Saves the exam: a copy of the examinee folder into app folder\Reload, the clock text into MyTestTime and
/// PaperNO into MyNumberT, then StateSaved = true. Each step skips its own failure (a file that cannot be copied
/// is left out, the others are saved). The new items are built beside the old ones and swapped in together, so a
/// save cut short (a crash) never loses the previous state. Returns true when the saved state is complete: every
/// file of the examinee folder and both files written.
bool SaveExamState();

/// Copies the saved folder back into the examinee folder (keeping files found only there), rebuilds the clock
/// pair from the saved text and takes PaperNO from the saved number when it is readable.
void RestoreExamState();

/// Leaving an exam without grading (login cancel, hand-in without score): saves unless StateSaved, then removes
/// the examinee folder only when the saved copy holds every file of it with the same content; otherwise the folder
/// stays, so the candidate's work is never lost and the next start offers the keyword. Returns true when the
/// examinee folder no longer exists afterwards.
bool LeaveExam();

/// True when the saved copy (app folder\Reload) holds every file of the examinee folder with the same bytes.
bool SavedCopyHoldsExamineeFolder();

/// Removes a folder with everything in it (forced first, then once more unforced), with the fixed waits.
/// Never fails.
void DeleteFolderTree(const QString &path);

} // namespace zelt
