#include "history/HistoryCharts.h"

#include "startup/Questions.h"

namespace zelt::history
{

QList<TotalPoint> totalsOverTime(const QList<ExamRecord> &exams)
{
    QList<TotalPoint> points;
    for (const ExamRecord &e : exams) {
        if (e.mode == Mode::Exam && e.total) {
            points.append({e.id, e.handedIn, e.set, *e.total});
        }
    }
    return points;
}

std::array<QuestionAverage, 3> averagePerQuestion(const QList<ExamRecord> &exams)
{
    std::array<QuestionAverage, 3> averages;
    std::array<double, 3> sums{};
    for (const ExamRecord &e : exams) {
        const std::array<const std::optional<qint16> *, 3> marks{&e.blank, &e.modi, &e.prog};
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (*marks[i]) {
                sums[i] += **marks[i];
                ++averages[i].attempts;
            }
        }
    }
    for (std::size_t i = 0; i < averages.size(); ++i) {
        averages[i].question = static_cast<int>(i) + 1;
        if (averages[i].attempts > 0) {
            averages[i].percent = 100.0 * sums[i] / averages[i].attempts / questions()[i].fullMarks;
        }
    }
    return averages;
}

std::array<SetBest, bank::setCount> bestPerSet(const QList<ExamRecord> &exams)
{
    std::array<SetBest, bank::setCount> best;
    for (std::size_t i = 0; i < best.size(); ++i) {
        best[i].set = static_cast<int>(i) + 1;
    }
    for (const ExamRecord &e : exams) {
        if (e.mode != Mode::Exam || e.set < 1 || e.set > static_cast<int>(best.size())) {
            continue;
        }
        SetBest &b = best[static_cast<std::size_t>(e.set - 1)];
        ++b.attempts;
        if (e.total && (!b.best || *e.total > *b.best)) {
            b.best = e.total;
        }
    }
    return best;
}

} // namespace zelt::history
