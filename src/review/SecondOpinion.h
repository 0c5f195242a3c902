#pragma once

#include "grading/ProgramRunner.h"
#include "grading/QuestionFiles.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace zelt::paper
{
class ClsSet;
} // namespace zelt::paper

namespace zelt::grading
{
class TcScoreClss;
} // namespace zelt::grading

// A second opinion on the missed points of a fill-in or correction question, from running programs: for each
// point the key refused, does the candidate's line make the program behave like the reference answer? It is shown
// beside the results and never changes a score.
namespace zelt::review
{

/// One graded fill-in or correction question, as the opinion needs it.
struct OpinionQuestion {
    grading::runner::QuestionFiles files; ///< the question's program, reference answer, inputs and answer places
    QStringList errors;                   ///< per scoring point: its error text (empty for an earned point)
    QList<bool> earned;  ///< per scoring point: earned, as the score record says (TcScoreClss::earned())
    QStringList answers; ///< per scoring point: the candidate's line
};

/// The question of a score record and its set; nothing for the design question, a record without points or a set
/// whose files cannot be read. unpackFolder: where the set was unpacked.
std::optional<OpinionQuestion> opinionQuestion(const paper::ClsSet &set, const grading::TcScoreClss &record,
                                               const QString &unpackFolder);

/// True when some point was missed whose behaviour can be judged here (points that depend on 16-bit int cannot).
bool hasJudgeablePoints(const OpinionQuestion &question);

/// How the reference answer behaves with the candidate's line of one missed point in it.
enum class PointVerdict {
    Same,        ///< like the reference answer: the key refused a line that works
    Different,   ///< runs to its end, but prints or writes something else
    NotCompiled, ///< the compiler refuses it
    TimedOut,    ///< still running at the time limit (an endless loop)
    Failed,      ///< ended abnormally: crashed, printed or wrote too much, started too many processes
};

struct PointOpinion {
    int point = 1; ///< 1, 2, ...
    PointVerdict verdict = PointVerdict::Different;
};

/// The line of the results page for one point: "第1处：运行结果与参考答案不一致" and the like.
QString opinionLine(const PointOpinion &opinion);

/// What the runs said about one question.
struct QuestionOpinion {
    QList<PointOpinion> points;   ///< the missed points that could be judged, in order
    bool referenceFailed = false; ///< the reference answer itself did not run to its end: nothing was judged
    /// One line per judged point, or one line saying that the reference answer did not run; lines joined by '\n'.
    QString text() const;
};

/// Judges every missed point of question by running the reference answer with only that point's line replaced by
/// the candidate's line and comparing it with the reference answer's own run. Blocks; thread-safe. settings.stop
/// ends it early (the points not yet judged are left out).
QuestionOpinion judgeQuestion(const OpinionQuestion &question, const grading::runner::Settings &settings = {});

/// Why programs cannot be compiled and run for the opinion on this machine, as one line for the results page (no
/// C compiler, no isolating sandbox); nothing when they can. Probes the sandbox once per process.
std::optional<QString> opinionUnavailable();

/// The text shown while the runs go on.
QString opinionPending();

/// The second opinion of a results window: per page (question 1, 2, 3) the question to judge, if any.
struct ResultsOpinion {
    std::array<std::optional<OpinionQuestion>, 3> pages;
};

} // namespace zelt::review
