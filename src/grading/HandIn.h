#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "desk/HandInResult.h"
#include "startup/ExamState.h"

// The hand-in of a paper: the status file, grading the three questions into a graded paper that the hand-in returns,
// and leaving without a score.
namespace zelt::paper
{
class ClsSet;
} // namespace zelt::paper

namespace zelt::startup
{
struct QuestionInfo;
} // namespace zelt::startup

namespace zelt::grading::TcGrade
{
struct GradedQuestion;
struct GradingContext;
} // namespace zelt::grading::TcGrade

namespace zelt::grading
{

class TcScoreClss;

/// Grades question q of set against the context's examinee folder, as the hand-in grades each question. Throws
/// Failure when the set cannot be graded (a line question without answer files).
TcGrade::GradedQuestion GradeQuestion(const startup::QuestionInfo &q, const paper::ClsSet &set,
                                      TcGrade::GradingContext &context);

/// Copies a graded question (marks, error texts, which points were earned, lines) into record, as question n ("1", "2"
/// or "3"; question "3" has 40 full marks, the others 30).
void FillScore(TcScoreClss &record, const TcGrade::GradedQuestion &graded, const QString &n);

/// The score records of a graded paper in paper order (fill-in, correction, design): what a graded hand-in
/// produced, handed on as a value to the history and the results window.
struct GradedPaper {
    std::array<std::shared_ptr<TcScoreClss>, 3> records; ///< unset from the question at which grading stopped
    std::optional<QString> failure;                      ///< why grading stopped before the end

    /// True when all three questions were graded.
    bool complete() const { return records[0] && records[1] && records[2]; }
};

/// Grades the questions of sets (in paper order) against the context's examinee folder into new records, each
/// attached to its set. Stops at the first failure (an unset question set, a line question without answer files),
/// keeping the records already filled. Touches no global state.
GradedPaper GradeSets(const std::array<std::shared_ptr<paper::ClsSet>, 3> &sets, TcGrade::GradingContext &context);

/// Grades BlankSet, ModiSet and ProgSet of state against the candidate's files in examineeFolder (the set files
/// read below the state's unpack folder) into a new paper. Stops at the first failure (for example an unset
/// question set), keeping the records already filled. Writes nothing to disk.
GradedPaper GradePaper(const startup::ExamState &state,
                       const QString &examineeFolder = platform::fixed::examineeFolder());

/// Path of the status file written at a graded hand-in: ResFolder + "\ZELT_2TC.ini".
QString statusFilePath(const startup::ExamState &state);

/// Replaces the status file with three lines ended by CR LF: "[status]", "time=" + shownTime + "/" and
/// "TestNO=" + drawNo + "/". Throws Failure when ResFolder is empty (nothing is written then) or the file cannot
/// be written.
void WriteStatusFile(const startup::ExamState &state, const QString &shownTime, qint16 drawNo);

/// The question the hand-in asks before grading (Yes/No, caption scoreQuestionCaption()).
QString scoreQuestion();
QString scoreQuestionCaption();

/// What the hand-in gives back: the answer the exam bar acts on and, when graded, the graded paper.
struct GradedHandIn : desk::HandInResult {
    GradedPaper paper; ///< Graded: the three score records; otherwise the records graded before a failure, if any
};

/// Asks the candidate scoreQuestion(); true for Yes.
using AskForScore = std::function<bool()>;

/// The hand-in after the exam bar has stopped its clock and closed the desk: notes the exam in progress with
/// shownTime, then asks wantsScore. Yes: writes the status file with shownTime and the set number, then grades the
/// paper and returns it. No: leaves the exam (saves unless a save of this run still holds it; removes the examinee
/// folder only when the saved copy holds all of it; otherwise notice says why it stays) and removes the unpack
/// folder.
GradedHandIn HandIn(startup::ExamState &state, const QString &shownTime, const AskForScore &wantsScore);

} // namespace zelt::grading
