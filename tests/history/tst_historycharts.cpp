/*
 * Tests the chart and table helpers on attempts built relative to one start time. totalsOverTime
 * keeps exams that have a total and sorts them by hand-in time, keeping the stored order for equal
 * times. averagePercentByQuestion scores blank and modi against 30 marks and prog against 40.
 * bestPerSet lists one entry per set of the bank. shownAttempts filters records by mode.
 * labelsThatFit picks the label boxes that can be drawn without crowding.
 */
#include "history/HistoryCharts.h"

#include <QtTest>

using namespace zelt::history;

namespace
{

const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0));

ExamRecord exam(int minutes, int set, std::optional<qint16> blank, std::optional<qint16> modi,
                std::optional<qint16> prog, std::optional<qint16> total, Mode mode = Mode::Exam)
{
    ExamRecord e;
    // The first argument is minutes after t0, so the order of the records in a list can differ
    // from their time order.
    e.handedIn = t0.addSecs(60 * minutes);
    e.set = set;
    e.blank = blank;
    e.modi = modi;
    e.prog = prog;
    e.total = total;
    e.mode = mode;
    return e;
}

} // namespace

class HistoryChartsTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void totalsAreExamTotalsInTimeOrder()
    {
        // Stored out of time order, with a practice attempt and an exam whose total did not fit.
        const QList<ExamRecord> exams{
            exam(30, 1, 30, 30, 40, 100),
            exam(10, 2, 10, 0, 5, 15),
            exam(20, 3, 30, std::nullopt, std::nullopt, std::nullopt, Mode::Practice),
            exam(40, 4, 30, 30, 40, std::nullopt),
            exam(10, 5, 30, 30, 0, 60),
        };
        // Of the five records, the practice one and the exam without a total drop out. The two at
        // minute 10 keep their list order, giving 15 then 60, and the one at minute 30 gives 100.
        const QList<TotalAt> totals = totalsOverTime(exams);
        QList<int> values;
        QList<QDateTime> times;
        for (const TotalAt &t : totals) {
            values << t.total;
            times << t.handedIn;
        }
        // Equal times keep the stored order.
        QCOMPARE(values, (QList<int>{15, 60, 100}));
        QCOMPARE(times, (QList<QDateTime>{t0.addSecs(600), t0.addSecs(600), t0.addSecs(1800)}));
        QVERIFY(totalsOverTime({}).isEmpty());
    }

    void averagePercentPerQuestion_data()
    {
        QTest::addColumn<QList<ExamRecord>>("exams");
        QTest::addColumn<QList<double>>("expected"); // -1: none
        QTest::newRow("none") << QList<ExamRecord>{} << QList<double>{-1, -1, -1};
        // 15 of 30, 30 of 30 and 10 of 40 give 50, 100 and 25.
        QTest::newRow("one exam") << QList<ExamRecord>{exam(0, 1, 15, 30, 10, 55)} << QList<double>{50, 100, 25};
        // Programming counts against its 40 marks, the others against 30.
        QTest::newRow("two exams") << QList<ExamRecord>{exam(0, 1, 30, 0, 40, 70), exam(1, 1, 0, 30, 20, 50)}
                                   << QList<double>{50, 50, 75};
        // A practice attempt counts for the one question it graded only.
        QTest::newRow("practice") << QList<ExamRecord>{exam(0, 1, 30, 30, 40, 100),
                                                       exam(1, 1, std::nullopt, 0, std::nullopt, std::nullopt,
                                                            Mode::Practice)}
                                  << QList<double>{100, 50, 100};
        // 10 of 40 gives 25 for prog. The questions with no graded mark have no average, not zero.
        QTest::newRow("only practice of one question")
            << QList<ExamRecord>{exam(1, 2, std::nullopt, std::nullopt, 10, std::nullopt, Mode::Practice)}
            << QList<double>{-1, -1, 25};
    }
    void averagePercentPerQuestion()
    {
        QFETCH(QList<ExamRecord>, exams);
        QFETCH(QList<double>, expected);
        const std::array<std::optional<double>, 3> averages = averagePercentByQuestion(exams);
        for (std::size_t q = 0; q < 3; ++q) {
            if (expected[static_cast<int>(q)] < 0) {
                QVERIFY2(!averages[q], qPrintable(QString::number(q)));
            } else {
                QVERIFY2(averages[q], qPrintable(QString::number(q)));
                // Exact comparison works here because every expected percent has an exact binary
                // value.
                QCOMPARE(*averages[q], expected[static_cast<int>(q)]);
            }
        }
    }

    void bestPerSetMarksUntriedSets()
    {
        const QList<ExamRecord> exams{
            exam(0, 2, 10, 10, 10, 30),
            exam(1, 2, 30, 30, 10, 70),
            exam(2, 2, 10, 10, 20, 40),
            exam(3, 4, 0, 0, 0, 0),
            exam(4, 5, 30, std::nullopt, std::nullopt, std::nullopt, Mode::Practice), // no exam of set 5
            exam(5, 11, 30, 30, 40, 100),                                             // not a set of the bank
        };
        // The bank size is passed in. The result has that many entries for sets 1 to 10, and set
        // 11 adds nothing.
        const QList<SetBest> best = bestPerSet(exams, 10);
        QCOMPARE(best.size(), 10);
        for (int i = 0; i < best.size(); ++i) {
            QCOMPARE(best[i].set, i + 1);
        }
        // Set 2 has three exams with totals 30, 70 and 40, so its best is 70.
        QCOMPARE(best[1].best, std::optional<int>(70));
        QCOMPARE(best[3].best, std::optional<int>(0)); // tried with no marks is not untried
        // Set 5 had only a practice attempt, so it counts as untried along with the sets that have
        // no records at all.
        for (int untried : {1, 3, 5, 6, 7, 8, 9, 10}) {
            QVERIFY2(!best[untried - 1].best, qPrintable(QString::number(untried)));
        }
    }

    void shownAttemptsByMode()
    {
        const QList<ExamRecord> records{exam(0, 1, 10, 10, 10, 30), exam(1, 2, 30, {}, {}, {}, Mode::Practice),
                                        exam(2, 3, 10, 10, 10, 30)};
        const auto sets = [](const QList<ExamRecord> &list) {
            QList<int> s;
            for (const ExamRecord &e : list) {
                s << e.set;
            }
            return s;
        };
        // Each filter keeps the records in their input order.
        QCOMPARE(sets(shownAttempts(records, ShownAttempts::All)), (QList<int>{1, 2, 3}));
        QCOMPARE(sets(shownAttempts(records, ShownAttempts::Exams)), (QList<int>{1, 3}));
        QCOMPARE(sets(shownAttempts(records, ShownAttempts::Practice)), (QList<int>{2}));
    }

    void labelsThatFit_data()
    {
        QTest::addColumn<QList<QRectF>>("boxes"); // in the order of the points
        QTest::addColumn<QList<qsizetype>>("kept");
        // Every box is 20 wide and 10 high, and a box at x = 0 ends at x = 20.
        const auto box = [](qreal x, qreal y) { return QRectF(x, y, 20, 10); };
        QTest::newRow("none") << QList<QRectF>{} << QList<qsizetype>{};
        QTest::newRow("apart") << QList<QRectF>{box(0, 0), box(30, 0), box(60, 0)} << QList<qsizetype>{0, 1, 2};
        // Within the gap of 3: too close.
        QTest::newRow("side by side, close") << QList<QRectF>{box(0, 0), box(22, 0)} << QList<qsizetype>{1};
        // 0 and 12 are 2 apart vertically, so they are too close. 12 ends at 22 and the next box
        // starts at 30, a gap of 8, so 1 and 2 both stay and 0 goes.
        QTest::newRow("one above the other")
            << QList<QRectF>{box(0, 0), box(0, 12), box(0, 30)} << QList<qsizetype>{1, 2};
        // Many on one spot: the newest stays, and from there back every one that fits.
        QTest::newRow("a crowd") << QList<QRectF>{box(0, 0), box(2, 1), box(4, 0), box(50, 0), box(51, 2)}
                                 << QList<qsizetype>{2, 4};
    }
    void labelsThatFit()
    {
        QFETCH(QList<QRectF>, boxes);
        QFETCH(QList<qsizetype>, kept);
        // The second argument is the smallest gap allowed between kept boxes.
        QCOMPARE(zelt::history::labelsThatFit(boxes, 3), kept);
    }
};

QTEST_GUILESS_MAIN(HistoryChartsTest)
#include "tst_historycharts.moc"
