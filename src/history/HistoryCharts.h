#pragma once

#include "history/HistoryRecords.h"

#include <QDateTime>
#include <QList>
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

/// The totals of the exams (mode exam, with a total), ordered by the time they were graded.
QList<TotalAt> totalsOverTime(const QList<ExamRecord> &exams);

/// Average marks per question type (程序填空, 程序修改, 程序设计) as a percentage of the question's full marks, over
/// every attempt (exam or practice) that graded that question; none for a question no attempt graded.
std::array<std::optional<double>, 3> averagePercentByQuestion(const QList<ExamRecord> &exams);

/// The best exam total of one set; none when the set was never handed in as an exam.
struct SetBest {
    int set = 0;
    std::optional<int> best;
};

/// Each set of the bank, 1 to setCount in order, with its best exam total.
QList<SetBest> bestPerSet(const QList<ExamRecord> &exams, int setCount);

} // namespace zelt::history
