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

/// Removes a folder with everything in it (forced first, then once more unforced), with the fixed waits.
/// Never fails.
void DeleteFolderTree(const QString &path);

} // namespace zelt
