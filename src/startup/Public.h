#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zelt::startup
{

struct ExamState;

/// Saves the exam: a copy of the examinee folder into app folder\Reload, the clock text into MyTestTime,
/// PaperNO into MyNumberT and PaperDrawn into PaperDrawn, then StateSaved = true. Each step skips its own failure (a
/// file that cannot be copied is left out, the others are saved). The new items are built beside the old ones and
/// swapped in together, so a save cut short (a crash) never loses the previous state. Returns true when the saved state
/// is complete: every file of the examinee folder and the three files written; otherwise problem (when given) says what
/// is missing. A saved exam is never replaced by an emptier one: without an examinee folder the saved exam stays as it
/// is, and without a paper of this run (no clock) the time and number of the exam in progress or of the saved exam are
/// kept. A complete save ends the record of the exam in progress.
bool SaveExamState(ExamState &state, QString *problem = nullptr);

/// What a resume found.
struct RestoreResult {
    /// The examinee folder held work that the saved copy does not: it was left as it is (nothing copied over it).
    bool keptNewerFolder = false;
};

/// Resumes the exam: copies the saved folder back into the examinee folder (keeping files found only there),
/// rebuilds the clock pair from the saved text and takes PaperNO from the saved number when it is readable, and
/// PaperDrawn from the saved draw time (invalid when the save does not hold one).
/// An examinee folder with work the saved copy does not hold is newer than the saved exam: it is resumed as it is,
/// and when the record of the exam in progress exists its time and number are taken (the exam a crash ended).
RestoreResult RestoreExamState(ExamState &state);

/// True when a saved exam lies in the application folder (the saved copy and a set number).
bool SavedExamExists();

/// True when the examinee folder holds files that the saved copy does not hold (the exam ended without a save,
/// for example by a crash).
bool ExamineeFolderUnsaved();

/// The record of the exam in progress: the set and the remaining time, written while the desk is open so that
/// an exam ended by a crash can be resumed with the time it had. Our own file; a complete save removes it.
struct ExamInProgress {
    qint16 number = 0;
    QString time;    ///< clock text HH:MM:SS
    QDateTime drawn; ///< when the paper was drawn (PaperDrawn); invalid when the record does not say
};
/// Writes the record from PaperNO, the clock (timeText when given, else ClockReader) and PaperDrawn. Never fails.
void NoteExamInProgress(const ExamState &state, const QString &timeText = QString());
std::optional<ExamInProgress> ReadExamInProgress();

/// Before a new paper replaces the examinee folder: moves a folder holding unsaved work to a dated folder under
/// app folder\Backup (the newest few are kept) and returns its host path; nothing when there was nothing to keep.
/// Throws Failure when the folder could not be kept; the examinee folder is then untouched.
std::optional<QString> BackUpUnsavedExamineeFolder();

/// How many dated copies BackUpUnsavedExamineeFolder() keeps.
inline constexpr int keptBackups = 5;

/// How leaving an exam ended.
struct LeaveResult {
    bool saved = false;         ///< the saved state holds the whole exam (saved now or already)
    bool folderRemoved = false; ///< the examinee folder no longer exists
    QString problem;            ///< why the save is incomplete (saved false)
};

/// Leaving an exam without grading (login cancel, hand-in without score): saves unless a save of this run still
/// holds the examinee folder, the time and the number as they are now, then removes the examinee folder only when
/// the saved copy holds every file of it with the same content; otherwise the folder stays, so the candidate's
/// work is never lost and the next start offers the keyword.
LeaveResult LeaveExam(ExamState &state);

/// What the candidate is told after leaving: nothing when the exam was saved and the folder removed; otherwise
/// why the examinee folder was kept and where it lies.
std::optional<QString> LeaveNotice(const LeaveResult &r);

/// The notice after a save that could not complete (the results window's exit, a system close).
QString SaveFailedNotice(const QString &problem);

/// True when the saved copy (app folder\Reload) holds every file of the examinee folder with the same bytes.
bool SavedCopyHoldsExamineeFolder();

/// Removes a folder with everything in it (forced first, then once more unforced), with the fixed waits.
/// Never fails.
void DeleteFolderTree(const QString &path);

} // namespace zelt::startup
