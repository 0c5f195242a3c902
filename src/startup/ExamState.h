#pragma once

#include "startup/FixedPaths.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace zelt::paper
{
class ClsSet;
} // namespace zelt::paper

namespace zelt::startup
{

class SetTime;
class GetTime;

/// The state of one exam run: the edition, the candidate, the paper (its set, its unpack folder, its question sets)
/// and the clock. The scores of a graded hand-in are not kept here: the hand-in returns them as a value.
///
/// Only the exam session and the core flows it calls take the state (as ExamState&); windows never do: a window
/// is given the values it shows and reports what the user did, and the session binds each action to its state and
/// the flow. A test or a tool builds its own state. Each field says below which flow writes it; no other code does.
struct ExamState {
    // Edition and folders ------------------------------------------------------------------------------------------
    /// "发行版" (release) or "测试版" (test). Set once at start: Main() (release) or useTestEdition() (test).
    QString Edition;
    /// App folder + "\Resource". Set by setResourcePaths() (the splash's login, or useTestEdition()).
    QString ResFolder;
    /// The unpack folder of the paper, ending with its separator (app folder + "\Resource\TEMP\"). Set with
    /// ResFolder.
    QString ResTempFolder;

    // Candidate and login ------------------------------------------------------------------------------------------
    /// An earlier paper exists for this run, so the login offers the keyword box. Main() sets it from whether the
    /// examinee folder exists at start; a resume (loginOK() with "qoj") and a new random draw (drawPaper()) set it;
    /// nothing clears it during the run.
    bool HasOldPaper = false;
    /// A save of this run holds the exam: set by every SaveExamState() (also an incomplete one), reset only by
    /// Main() at start. LeaveExam() skips its own save while it is set and the save still matches the state.
    bool StateSaved = false;
    /// Name and ticket number as typed at the login: set by loginOK() (neither is checked).
    QString TestName;
    QString TestNumber;
    /// "", "yuf" (new draw) or "qoj" (resume): set by loginOK(); drawPaper() clears "qoj" when nothing can be
    /// resumed.
    QString LoginKey;

    // Paper --------------------------------------------------------------------------------------------------------
    /// The set number of the paper, 1 to 10 (0: none): the set the last draw chose and the set of the paper in the
    /// examinee folder, one value since a draw opens the paper it chose; saved and resumed. Written by drawPaper()
    /// and RestoreExamState().
    qint16 PaperNO = 0;
    /// When the paper in the examinee folder was drawn (UTC). With the ticket and the set it tells this paper from
    /// every other one, so that the history counts each graded hand-in of it (after 返回 on the results window, or
    /// resumed with the keyword) as one exam. Set at a new draw (drawPaper()); saved and resumed with the exam
    /// (RestoreExamState()). Invalid for a paper saved before it was kept: the session gives it one at its first
    /// graded hand-in.
    QDateTime PaperDrawn;
    /// The three question sets of the paper, built by drawPaper() when it opens the set's archive.
    std::shared_ptr<paper::ClsSet> BlankSet;
    std::shared_ptr<paper::ClsSet> ModiSet;
    std::shared_ptr<paper::ClsSet> ProgSet;

    // Clock --------------------------------------------------------------------------------------------------------
    /// The countdown and its reader. Only startClock()/startFreshClock() make them (a new paper at the full exam
    /// time, a resumed one at its saved time); the exam bar's tick (ExamBar::tick()) counts the clock down.
    std::shared_ptr<SetTime> ExamClock;
    std::shared_ptr<GetTime> ClockReader;

    /// The unpacked set's index file: ResTempFolder + "Resource\download.ini".
    QString DownloadIni() const;
    /// Where the unpacked set's marker log lies: ResTempFolder + "Resource".
    QString MarkerFolder() const;
    /// Whether ResFolder names a folder; a blank one would put what lies in it in the root of a drive.
    bool hasResFolder() const;
    /// Fails with "资源文件夹未设置，" + what unless hasResFolder(); what says what cannot be done without it.
    void requireResFolder(const QString &what) const;
};

} // namespace zelt::startup
