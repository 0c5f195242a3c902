#pragma once

#include "history/HistoryRecords.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <memory>

namespace zelt::grading
{
class TcScoreClss;
} // namespace zelt::grading

namespace zelt::grading::TcGrade
{
struct GradedQuestion;
} // namespace zelt::grading::TcGrade

// Turns what a graded hand-in or practice attempt produced into the record the history keeps. Takes every value as
// a parameter: the caller knows the candidate, the set and the clock.
namespace zelt::history
{

/// Who made an attempt, on which set, when it was graded and how long it took.
struct Attempt {
    QString ticket;      ///< 准考证号
    QString name;        ///< the candidate's name
    int set = 0;         ///< set number 1..10
    int secondsUsed = 0; ///< time used; negative values count as 0
    Mode mode = Mode::Exam;
    QDateTime handedIn; ///< when it was graded
    /// When the paper was drawn (an exam): hand-ins of one paper are one exam of the history; see ExamRecord.
    QDateTime paperDrawn;
};

/// The scoring points of question (1..3) from what grading returned: one per entry of gPointErrors, earned as the
/// score record says (TcScoreClss::earned()), with its marks, the candidate's line and the correct line (empty where
/// grading collected none).
QList<PointRecord> pointRecords(int question, const grading::TcGrade::GradedQuestion &graded);

/// The same from a question's score record (its earned(), PointScores, ErrorStr, OriError, PrgDa).
QList<PointRecord> pointRecords(int question, const grading::TcScoreClss &score);

/// The record of a graded paper: the score records of its three questions in paper order (an unset one was not
/// graded: no marks, no points). The total is the 16-bit exam total of the three, none when one is missing or the
/// sum does not fit; always none for a practice attempt.
ExamRecord examRecord(const Attempt &attempt, const std::array<std::shared_ptr<grading::TcScoreClss>, 3> &scores);

/// The record of one graded question (1..3), e.g. of a practice attempt: only that question has marks and points.
ExamRecord questionRecord(const Attempt &attempt, int question, const grading::TcGrade::GradedQuestion &graded);

} // namespace zelt::history
