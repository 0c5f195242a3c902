/*
 * Tests the chart data built from a fixed history of six attempts that mix exams, practice and
 * ungraded questions. totalsOverTime keeps only exams that have a total. averagePerQuestion gives
 * each question an attempt count and a percent, or no percent when nothing was graded. bestPerSet
 * lists every set of the bank with its exam count and best total.
 */
#include "history/HistoryCharts.h"

#include <QtTest>

using namespace zelt::history;

namespace
{

// An attempt: set, mode, marks of the three questions (-1: not graded), total (-1: none).
ExamRecord attempt(qint64 id, int set, Mode mode, const QList<int> &marks, int total)
{
    ExamRecord e;
    e.id = id;
    e.handedIn = QDateTime(QDate(2026, 6, 1), QTime(8, 0)).addDays(id);
    e.set = set;
    e.mode = mode;
    // Turns the -1 convention into an empty optional. A missing list entry also reads as -1
    // through QList::value, so an empty marks list leaves all three questions ungraded.
    const auto m = [](int v) { return v >= 0 ? std::optional<qint16>(static_cast<qint16>(v)) : std::nullopt; };
    e.blank = m(marks.value(0, -1));
    e.modi = m(marks.value(1, -1));
    e.prog = m(marks.value(2, -1));
    e.total = m(total);
    return e;
}

// Attempts 2 and 6 are practice, and attempt 5 is an exam with no total, so only attempts 1, 3 and
// 4 have exam totals.
const QList<ExamRecord> kHistory{
    attempt(1, 3, Mode::Exam, {30, 30, 40}, 100),    attempt(2, 3, Mode::Practice, {15, -1, -1}, -1),
    attempt(3, 5, Mode::Exam, {0, 15, 20}, 35),      attempt(4, 3, Mode::Exam, {10, 10, 10}, 30),
    attempt(5, 7, Mode::Exam, {30, 30, -1}, -1), // a question not graded: no total
    attempt(6, 9, Mode::Practice, {-1, -1, 40}, -1),
};

} // namespace

class ChartDataTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void totalsOfTheExamsInOrder()
    {
        QStringList got;
        // Attempt 2 is practice, 5 has no total and 6 is practice, so the points come from ids 1,
        // 3 and 4 in time order. Their days are id + 1: 2, 4 and 5.
        for (const TotalPoint &p : totalsOverTime(kHistory)) {
            got << QStringLiteral("%1:%2/%3 %4").arg(p.examId).arg(p.set).arg(p.total).arg(p.handedIn.date().day());
        }
        QCOMPARE(got, (QStringList{"1:3/100 2", "3:5/35 4", "4:3/30 5"}));
        // The pass line is checked here so that a changed threshold shows up in this test.
        QCOMPARE(passLine, 60);
        QVERIFY(totalsOverTime({}).isEmpty());
    }

    void averagePerQuestionType_data()
    {
        QTest::addColumn<QList<ExamRecord>>("exams");
        QTest::addColumn<QList<int>>("attempts");
        QTest::addColumn<QList<double>>("percent"); // -1: none
        // With no attempts each question still gets an entry with 0 attempts and no percent,
        // rather than a percent of 0.
        QTest::newRow("none") << QList<ExamRecord>{} << QList<int>{0, 0, 0} << QList<double>{-1, -1, -1};
        // Fill-in 30+15+0+10+30 of 5×30; correction 30+15+10+30 of 4×30; design 40+20+10+40 of 4×40.
        QTest::newRow("exams and practice")
            << kHistory << QList<int>{5, 4, 4} << QList<double>{100.0 * 85 / 150, 100.0 * 85 / 120, 100.0 * 110 / 160};
        // A practice attempt counts for the one question it graded: 12 of 30 correction marks
        // gives 40 percent, while the other two questions stay empty.
        QTest::newRow("only practice of one question")
            << QList<ExamRecord>{attempt(1, 2, Mode::Practice, {-1, 12, -1}, -1)} << QList<int>{0, 1, 0}
            << QList<double>{-1, 40, -1};
    }

    void averagePerQuestionType()
    {
        QFETCH(QList<ExamRecord>, exams);
        QFETCH(QList<int>, attempts);
        QFETCH(QList<double>, percent);
        const auto averages = averagePerQuestion(exams);
        // Entries are checked by position, and question numbers run 1 to 3 in that order.
        for (int q = 0; q < 3; ++q) {
            const QuestionAverage &a = averages[static_cast<std::size_t>(q)];
            QCOMPARE(a.question, q + 1);
            QCOMPARE(a.attempts, attempts[q]);
            if (percent[q] < 0) {
                QVERIFY(!a.percent);
            } else {
                QVERIFY(a.percent);
                // The percents are fractions such as 85/150, so a tolerance is used instead of
                // exact equality, and the actual value is printed on failure.
                QVERIFY2(qAbs(*a.percent - percent[q]) < 1e-9, qPrintable(QString::number(*a.percent)));
            }
        }
    }

    void bestTotalOfEverySet()
    {
        QList<ExamRecord> exams = kHistory;
        // Set 10 tests the upper end of the bank. Set 1 has a total of 0, which must still count
        // as a best.
        exams << attempt(7, 10, Mode::Exam, {30, 30, 40}, 100) << attempt(8, 1, Mode::Exam, {0, 0, 0}, 0);
        QStringList got;
        for (const SetBest &b : bestPerSet(exams)) {
            got << QStringLiteral("%1:%2 %3")
                       .arg(b.set)
                       .arg(b.attempts)
                       .arg(b.best ? QString::number(*b.best) : QStringLiteral("-"));
        }
        // Set 3 best of 100 and 30 (its practice does not count); set 7 tried without a total; set 9 only
        // practised: never tried; a best of 0 is a best.
        QCOMPARE(got, (QStringList{"1:1 0", "2:0 -", "3:2 100", "4:0 -", "5:1 35", "6:0 -", "7:1 -", "8:0 -", "9:0 -",
                                   "10:1 100"}));
        // A set number outside the bank is left out.
        QStringList outside;
        // Sets 0 and 11 fall outside 1..10. They add no entry and no attempt, so every one of the
        // ten sets reports 0 attempts.
        for (const SetBest &b : bestPerSet({attempt(1, 0, Mode::Exam, {}, 50), attempt(2, 11, Mode::Exam, {}, 50)})) {
            outside << QString::number(b.attempts);
        }
        QCOMPARE(outside, QStringList(10, QStringLiteral("0")));
    }
};

QTEST_GUILESS_MAIN(ChartDataTest)
#include "tst_chartdata.moc"
