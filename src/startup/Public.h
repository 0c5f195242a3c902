#pragma once

#include <QString>

namespace zelt
{

/// Saves the exam: a copy of the examinee folder into app folder\Reload, the clock text into MyTestTime and
/// PaperNO into MyNumberT, then StateSaved = true. The new copy and files are built beside the old ones and
/// swapped in only when complete, so an interrupted save never loses the previous state.
void SaveExamState();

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
