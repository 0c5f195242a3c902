#pragma once

#include "history/HistoryRecords.h"
#include "paper/BankSettings.h"

#include <QList>
#include <array>
#include <optional>

// What the charts of the score history show, computed from the stored attempts alone: the windows only draw it.
namespace zelt::history
{

/// The pass mark drawn across the totals chart.
inline constexpr int passLine = 60;

/// One exam's total in the totals chart.
struct TotalPoint {
    qint64 examId = 0;
    QDateTime handedIn;
    int set = 0;
    qint16 total = 0;
};

/// The exam totals in the order given (exams() gives them oldest first): exam mode only, and only the attempts
/// that have a total.
QList<TotalPoint> totalsOverTime(const QList<ExamRecord> &exams);

/// The average of one question type over every attempt (exam and practice) that graded it.
struct QuestionAverage {
    int question = 0;              ///< 1..3
    int attempts = 0;              ///< attempts that graded it
    std::optional<double> percent; ///< average marks as percent of the question's full marks; none without attempts
};

/// The averages of questions 1, 2 and 3, in that order.
std::array<QuestionAverage, 3> averagePerQuestion(const QList<ExamRecord> &exams);

/// The best exam total of one set.
struct SetBest {
    int set = 0;                ///< 1..10
    int attempts = 0;           ///< exams of this set (exam mode); 0: never tried
    std::optional<qint16> best; ///< the best total; none when never tried or no exam of it has a total
};

/// The best totals of sets 1..bank::setCount, in set order. Practice attempts do not count.
std::array<SetBest, bank::setCount> bestPerSet(const QList<ExamRecord> &exams);

} // namespace zelt::history
