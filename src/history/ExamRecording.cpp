/*
 * Builds history records from grading output. A GradedQuestion is first copied into a TcScoreClss
 * by FillScore, so both pointRecords overloads read points through the same score record and its
 * earned(). examRecord and questionRecord start from the attempt's fields, then set each graded
 * question's marks through marksOf and append its points.
 */
#include "history/ExamRecording.h"

#include "grading/HandIn.h"
#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "review/Results.h"

#include <algorithm>

namespace zelt::history
{

namespace
{

// One PointRecord per error-text entry: earned comes from score.earned(i), a missed point's marks
// are forced to 0 whatever the marks list holds, and answers or keys shorter than the error list
// give empty strings.
QList<PointRecord> pointsFrom(int question, const grading::TcScoreClss &score)
{
    const QList<qint16> scores = score.PointScores();
    const QStringList errors = score.ErrorStr();
    const QStringList answers = score.OriError();
    const QStringList keys = score.PrgDa();
    QList<PointRecord> points;
    points.reserve(errors.size());
    for (qsizetype i = 0; i < errors.size(); ++i) {
        PointRecord p;
        p.question = question;
        p.point = static_cast<int>(i);
        p.earned = score.earned(i);
        p.marks = p.earned ? scores.value(i, 0) : qint16(0);
        p.error = errors[i];
        p.answer = answers.value(i);
        p.key = keys.value(i);
        points.append(p);
    }
    return points;
}

ExamRecord started(const Attempt &attempt)
{
    ExamRecord r;
    r.handedIn = attempt.handedIn;
    r.ticket = attempt.ticket;
    r.name = attempt.name;
    r.set = attempt.set;
    // A negative time used is stored as 0, e.g. -5 becomes 0.
    r.secondsUsed = std::max(attempt.secondsUsed, 0);
    r.mode = attempt.mode;
    r.paperDrawn = attempt.paperDrawn;
    return r;
}

std::optional<qint16> &marksOf(ExamRecord &r, int question)
{
    // Question 1 maps to blank, 2 to modi and any other number to prog; both callers keep question
    // within 1..3.
    return question == 1 ? r.blank : question == 2 ? r.modi : r.prog;
}

} // namespace

QList<PointRecord> pointRecords(int question, const grading::TcGrade::GradedQuestion &graded)
{
    grading::TcScoreClss score;
    grading::FillScore(score, graded, QString::number(question));
    return pointsFrom(question, score);
}

QList<PointRecord> pointRecords(int question, const grading::TcScoreClss &score)
{
    return pointsFrom(question, score);
}

ExamRecord examRecord(const Attempt &attempt, const std::array<std::shared_ptr<grading::TcScoreClss>, 3> &scores)
{
    ExamRecord r = started(attempt);
    QList<qint16> marks;
    for (int q = 1; q <= 3; ++q) {
        // A null score record leaves that question's marks unset and adds nothing to marks, which
        // then holds fewer than three entries.
        if (const std::shared_ptr<grading::TcScoreClss> &score = scores[static_cast<std::size_t>(q - 1)]) {
            marksOf(r, q) = score->PrsScore();
            marks.append(score->PrsScore());
            r.points.append(pointRecords(q, *score));
        }
    }
    // Only an exam with all three questions graded gets a total; ExamTotal decides it from the
    // three marks in paper order.
    if (attempt.mode == Mode::Exam && marks.size() == 3) {
        r.total = review::ExamTotal(marks);
    }
    return r;
}

ExamRecord questionRecord(const Attempt &attempt, int question, const grading::TcGrade::GradedQuestion &graded)
{
    ExamRecord r = started(attempt);
    // An out-of-range question gives a record with only the attempt's fields.
    if (question < 1 || question > 3) {
        return r;
    }
    marksOf(r, question) = graded.gGradeTotal;
    r.points = pointRecords(question, graded);
    return r;
}

} // namespace zelt::history
