#pragma once

#include "history/HistoryRecords.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <array>
#include <optional>

// What the history's charts show, worked out from the stored attempts: plain functions of the records.
namespace zelt::history
{

/// The total a paper needs to pass; the charts draw it as a line.
inline constexpr int passMark = 60;

/// One exam's total at the time it was graded.
struct TotalAt {
    QDateTime handedIn;
    int total = 0;
};

/// The totals of the exams (mode exam, with a total), ordered by the time they were graded. An exam is one paper,
/// however often it was handed in: its total is that of its first graded hand-in, at the time of that hand-in.
QList<TotalAt> totalsOverTime(const QList<ExamRecord> &exams);

/// Average marks per question type (程序填空, 程序修改, 程序设计) as a percentage of the question's full marks, over
/// every attempt (exam or practice) that graded that question; none for a question no attempt graded.
std::array<std::optional<double>, 3> averagePercentByQuestion(const QList<ExamRecord> &exams);

/// The best exam total of one set; none when the set was never handed in as an exam.
struct SetBest {
    int set = 0;
    std::optional<int> best;
};

/// Each set of the bank, 1 to setCount in order, with its best exam total (each paper's first graded total).
QList<SetBest> bestPerSet(const QList<ExamRecord> &exams, int setCount);

/// Which of the records the history shows: all, the exams, or the practice attempts.
enum class ShownAttempts { All, Exams, Practice };
QList<ExamRecord> shownAttempts(const QList<ExamRecord> &records, ShownAttempts which);

/// Which point labels of a chart to draw so that none covers another: given each label's box in the chart's
/// coordinates, in the order of the points, the indexes of the labels to draw, ascending. The last label is always
/// drawn (the newest result); going back from it, a label is drawn when its box, grown by gap on every side, meets
/// none of those already drawn.
QList<qsizetype> labelsThatFit(const QList<QRectF> &boxes, qreal gap);

} // namespace zelt::history
