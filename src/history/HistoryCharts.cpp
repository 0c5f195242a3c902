/*
 * Derives chart data from stored records, each function a single pass over the list. Totals over
 * time and best per set use only exam records that carry a total. The average percentages use
 * every record, exam or practice, against the full marks from startup::questions(). labelsThatFit
 * picks which label boxes to draw so that none overlaps another.
 */
#include "history/HistoryCharts.h"

#include "startup/Questions.h"

#include <algorithm>

namespace zelt::history
{

QList<TotalAt> totalsOverTime(const QList<ExamRecord> &exams)
{
    QList<TotalAt> totals;
    for (const ExamRecord &e : exams) {
        // Practice attempts and exams whose total is none are left out of the time series.
        if (e.mode == Mode::Exam && e.total) {
            totals.append({e.handedIn, *e.total});
        }
    }
    // Stable: attempts graded in the same second keep the order they were stored in.
    std::stable_sort(totals.begin(), totals.end(),
                     [](const TotalAt &a, const TotalAt &b) { return a.handedIn < b.handedIn; });
    return totals;
}

std::array<std::optional<double>, 3> averagePercentByQuestion(const QList<ExamRecord> &exams)
{
    std::array<double, 3> sum{};
    std::array<int, 3> count{};
    for (const ExamRecord &e : exams) {
        const std::array<std::optional<qint16>, 3> marks{e.blank, e.modi, e.prog};
        for (std::size_t q = 0; q < marks.size(); ++q) {
            if (marks[q]) {
                // 100.0 makes this floating-point division; a mark of 30 on a question with full
                // marks 40 adds 75.0.
                sum[q] += 100.0 * *marks[q] / startup::questions()[q].fullMarks;
                ++count[q];
            }
        }
    }
    std::array<std::optional<double>, 3> averages;
    for (std::size_t q = 0; q < averages.size(); ++q) {
        if (count[q] > 0) {
            // Averages the per-attempt percentages, so each attempt weighs the same.
            averages[q] = sum[q] / count[q];
        }
    }
    return averages;
}

QList<SetBest> bestPerSet(const QList<ExamRecord> &exams, int setCount)
{
    QList<SetBest> best;
    // One entry per set, so set n sits at index n - 1 and a set never handed in keeps none.
    for (int set = 1; set <= setCount; ++set) {
        best.append({set, std::nullopt});
    }
    for (const ExamRecord &e : exams) {
        // Records whose set is outside 1..setCount are skipped, which keeps the index below in
        // range.
        if (e.mode != Mode::Exam || !e.total || e.set < 1 || e.set > setCount) {
            continue;
        }
        std::optional<int> &b = best[e.set - 1].best;
        if (!b || *e.total > *b) {
            b = *e.total;
        }
    }
    return best;
}

QList<ExamRecord> shownAttempts(const QList<ExamRecord> &records, ShownAttempts which)
{
    // All returns the records unchanged, in their stored order.
    if (which == ShownAttempts::All) {
        return records;
    }
    const Mode wanted = which == ShownAttempts::Exams ? Mode::Exam : Mode::Practice;
    QList<ExamRecord> shown;
    for (const ExamRecord &e : records) {
        if (e.mode == wanted) {
            shown.append(e);
        }
    }
    return shown;
}

QList<qsizetype> labelsThatFit(const QList<QRectF> &boxes, qreal gap)
{
    QList<qsizetype> kept;
    QList<QRectF> drawn;
    // Walking back from the last box keeps the newest label first; prepend keeps the indexes
    // ascending. With boxes 0, 1, 2 where the grown box 1 meets box 2, label 2 is kept, 1 is
    // skipped, and 0 is kept if clear of 2.
    for (qsizetype i = boxes.size() - 1; i >= 0; --i) {
        // Only the candidate box is grown, so two labels must be at least gap apart; skipped
        // labels never block later ones.
        const QRectF grown = boxes[i].adjusted(-gap, -gap, gap, gap);
        if (std::none_of(drawn.begin(), drawn.end(), [&](const QRectF &d) { return d.intersects(grown); })) {
            drawn.append(boxes[i]);
            kept.prepend(i);
        }
    }
    return kept;
}

} // namespace zelt::history
