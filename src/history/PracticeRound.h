#pragma once

#include "desk/CodeService.h"
#include "grading/TcGrade.h"
#include "history/HistoryRecords.h"
#include "history/PracticeChoice.h"
#include "paper/Paper.h"
#include "review/Results.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QTemporaryDir;

namespace zelt::paper
{
class ClsSet;
} // namespace zelt::paper

namespace zelt::grading
{
class TcScoreClss;
} // namespace zelt::grading

namespace zelt::startup
{
struct QuestionInfo;
} // namespace zelt::startup

// Practice of one question without a clock: the set is opened into an unpack folder of the round's own and the
// question's hand-out files are copied into a working folder of their own, so the exam's examinee folder and
// unpack folder are never touched.
namespace zelt::history
{

/// Who practises: recorded with every attempt.
struct Candidate {
    QString ticket;
    QString name;
};

/// One graded practice attempt.
struct PracticeResult {
    grading::TcGrade::GradedQuestion graded;
    std::shared_ptr<grading::TcScoreClss> record; ///< the question's score record, as the results window reads it
    review::QuestionPage page;                    ///< the question's page, as the results window shows it
    ExamRecord attempt; ///< what the history records: mode practice, only this question's marks
};

/// What "评分" came to: graded, refused because the program as it is now cannot be graded (nothing is recorded
/// then), or grading itself failed.
struct GradeAttempt {
    enum class Outcome {
        Graded,  ///< result holds the attempt
        Refused, ///< reason says why, in words for the candidate
        Failed,  ///< grading failed; reason is the failure's description
    };
    Outcome outcome = Outcome::Refused;
    std::optional<PracticeResult> result;
    QString reason;
    QString note; ///< Graded: what the candidate should know besides the page ("" mostly)
};

/// One question opened for practice. The unpack folder (the set in plain text, with its answers) is a temporary
/// folder removed with the round, as the exam removes its unpack folder; the working folder lasts, one per set
/// and question below workRoot, so work left there can be continued in a later round.
class PracticeRound
{
  public:
    /// bankFolder: host folder of the set archives (TC001.zip …); workRoot: host folder of the working folders.
    PracticeRound(PracticeChoice choice, QString bankFolder, QString workRoot = defaultWorkRoot());
    ~PracticeRound();
    PracticeRound(const PracticeRound &) = delete;
    PracticeRound &operator=(const PracticeRound &) = delete;

    /// userDataFolder()/practice.
    static QString defaultWorkRoot();
    /// The resource folder of the application folder (host path), where the set archives lie.
    static QString defaultBankFolder();

    /// Opens the set and prepares the working folder: a fresh copy of the question's hand-out files, except that
    /// with keepWork the question's program left there by an earlier round stays. Not ok when the set cannot be
    /// opened or a hand-out file cannot be copied (detail says which).
    paper::SetOpened open(bool keepWork = true);
    bool isOpen() const { return m_sets[0] != nullptr; }

    PracticeChoice choice() const { return m_choice; }
    const startup::QuestionInfo &question() const;
    /// Host path of the working folder: workRoot/TCnnn-<section>.
    QString workFolder() const;
    /// Host path of the round's unpack folder ("" before open()).
    QString unpackFolder() const;
    /// The question's program file the candidate works on ("BLANK1.C"); "" before open().
    QString programFile() const { return m_programFile; }
    /// The marker of the answer lines of a fill-in or correction question ("" for the design question).
    QString marker() const { return m_marker; }
    /// The question's set (unset before open()).
    std::shared_ptr<paper::ClsSet> questionSet() const;

    /// The question text and the explanation ("" when unreadable).
    QString questionText() const;
    QString explanation() const;
    /// The explanation window's texts for this question.
    review::ConstrueView explanationView() const;

    /// "再做一次": the hand-out files copied afresh over the candidate's work, and the time of the attempt starts
    /// again. False with the reason in error when a file could not be copied.
    bool restart(QString *error = nullptr);

    /// True when the program has to be compiled and run before "评分": the design question is graded from the
    /// result file its program writes, and the file left by an earlier run may belong to an older program.
    bool runsBeforeGrading() const;
    /// The compile-and-run "评分" starts for the design question: the question's program, no typed input.
    desk::editor::RunRequest gradingRun() const;
    /// The result file the design question is graded from ("OUT.DAT"); "" for the other questions or when the
    /// scoring file names none.
    QString resultFile() const;
    /// Why the result file in the working folder does not stand for the program as it is now (it is older than the
    /// program file); "" when it does or when there is none.
    QString staleResult() const;
    /// True when the working folder's program is the candidate's own work kept from an earlier round (open() with
    /// keepWork found it there and it differs from the hand-out).
    bool keptEarlierWork() const { return m_keptWork; }

    /// "评分" of a question that runs nothing first (see runsBeforeGrading()): grades the working folder; the design
    /// question is refused when its result file is older than its program.
    GradeAttempt gradeNow(const Candidate &who) const;
    /// "评分" of the design question once gradingRun() has ended with run: grades the result file the program
    /// wrote when it ran to its end; refuses with the reason when it could not be compiled or did not end by
    /// itself. Where no program can be run here at all, a result file not older than the program (written by a run
    /// elsewhere, in Turbo C) is graded with a note saying so.
    GradeAttempt gradeAfterRun(const Candidate &who, const desk::editor::RunOutcome &run) const;

    /// Grades just this question against the working folder, as the hand-in grades it. The attempt is dated now
    /// with the seconds since open() or restart(); only this question's marks are set, the total is empty.
    /// Throws Failure when the set cannot be graded.
    PracticeResult grade(const Candidate &who) const;

  private:
    void handOut(bool keepWork);

    PracticeChoice m_choice;
    QString m_bankFolder;
    QString m_workRoot;
    std::unique_ptr<QTemporaryDir> m_unpack;
    paper::PaperSets m_sets;
    QString m_programFile;
    QString m_marker;
    QElapsedTimer m_started;
    bool m_keptWork = false;
};

/// The explanation window's texts for question of set, read from a set opened into a temporary folder that is
/// removed again; nothing when the set cannot be opened.
std::optional<review::ConstrueView> readExplanation(PracticeChoice choice,
                                                    const QString &bankFolder = PracticeRound::defaultBankFolder());

} // namespace zelt::history
