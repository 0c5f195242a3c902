/*
 * Tests how a graded paper becomes a stored exam record and its per-point records. Helpers build a
 * candidate attempt, a grader result and score records. pointRecords turns either a grader result
 * or a score record into one PointRecord per scored point, and both forms must give the same
 * points. examRecord combines an attempt with up to three score records, and questionRecord does
 * the same with a single graded question for practice.
 */
#include "history/ExamRecording.h"

#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"

#include <QtTest>

using namespace zelt;
using namespace zelt::history;

namespace
{

// Every field is fixed except mode and time, so the tests can compare the record field by field
// with the attempt.
Attempt attempt(Mode mode = Mode::Exam, int seconds = 900)
{
    Attempt a;
    a.ticket = QStringLiteral("2401000123");
    a.name = QStringLiteral("王五");
    a.set = 6;
    a.secondsUsed = seconds;
    a.mode = mode;
    a.handedIn = QDateTime(QDate(2026, 6, 1), QTime(10, 0));
    return a;
}

// The question total is accumulated from the point scores, so for 10, 10 and 0 the total is 20.
grading::TcGrade::GradedQuestion graded(const QList<qint16> &scores, const QStringList &errors,
                                        const QList<bool> &earned, const QStringList &answers = {},
                                        const QStringList &keys = {})
{
    grading::TcGrade::GradedQuestion g;
    g.gPointScores = scores;
    g.gPointErrors = errors;
    g.gPointEarned = earned;
    g.gPointAnswers = answers;
    g.gPointKeys = keys;
    for (qint16 s : scores) {
        // The cast keeps the sum in qint16 to match the grader's field type.
        g.gGradeTotal = static_cast<qint16>(g.gGradeTotal + s);
    }
    return g;
}

std::shared_ptr<grading::TcScoreClss> score(const QString &number, qint16 marks, const QList<qint16> &scores = {},
                                            const QStringList &errors = {}, const QList<bool> &earned = {})
{
    // The question number is set as text, and the marks and point lists are set independently.
    // Callers pass one point whose score equals the marks.
    auto r = std::make_shared<grading::TcScoreClss>();
    r->setPrgNumber(number);
    r->setPrsScore(marks);
    r->setPointScores(scores);
    r->setErrorStr(errors);
    r->setPointEarned(earned);
    return r;
}

// One line per point, written as question.point, marks, earned or missed, then error, answer and
// key in brackets. Point indices start at 0.
QStringList described(const QList<PointRecord> &points)
{
    QStringList list;
    for (const PointRecord &p : points) {
        list << QStringLiteral("%1.%2 %3 %4 [%5] [%6] [%7]")
                    .arg(p.question)
                    .arg(p.point)
                    .arg(p.marks)
                    .arg(p.earned ? QStringLiteral("earned") : QStringLiteral("missed"), p.error, p.answer, p.key);
    }
    return list;
}

} // namespace

class ExamRecordingTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void pointsOfAGradedQuestion_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<QList<qint16>>("scores");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QList<bool>>("earned");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");
        // Each point takes its score, error, earned flag, answer and key from the same index. A
        // missed point keeps the grader's error text.
        QTest::newRow("fill-in") << 1 << QList<qint16>{10, 0, 10} << QStringList{"", "第2处填空错误", ""}
                                 << QList<bool>{true, false, true} << QStringList{"a=1;", "b=0;", "c=3;"}
                                 << QStringList{"a=1;", "b=2;", "c=3;"}
                                 << QStringList{"1.0 10 earned [] [a=1;] [a=1;]",
                                                "1.1 0 missed [第2处填空错误] [b=0;] [b=2;]",
                                                "1.2 10 earned [] [c=3;] [c=3;]"};
        // A design question has no answer or key lines, so those brackets stay empty even for an
        // earned point.
        QTest::newRow("design: no lines")
            << 3 << QList<qint16>{0, 20} << QStringList{"结果文件不存在", ""} << QList<bool>{false, true}
            << QStringList{} << QStringList{}
            << QStringList{"3.0 0 missed [结果文件不存在] [] []", "3.1 20 earned [] [] []"};
        // Without the result file grading names the fault on the first point only: the others are missed too.
        QTest::newRow("design: no result file")
            << 3 << QList<qint16>{0, 0, 0} << QStringList{"结果文件OUT.DAT不存在", "", ""}
            << QList<bool>{false, false, false} << QStringList{} << QStringList{}
            << QStringList{"3.0 0 missed [结果文件OUT.DAT不存在] [] []", "3.1 0 missed [] [] []",
                           "3.2 0 missed [] [] []"};
        // A line that was not collected: grading's lists are shorter than the points.
        QTest::newRow("fewer lines than points")
            << 2 << QList<qint16>{0, 0} << QStringList{"修改错误1", "修改错误2"} << QList<bool>{false, false}
            << QStringList{"x=1;"} << QStringList{}
            << QStringList{"2.0 0 missed [修改错误1] [x=1;] []", "2.1 0 missed [修改错误2] [] []"};
        // With no scores there are no points, whatever the other lists hold.
        QTest::newRow("nothing graded") << 1 << QList<qint16>{} << QStringList{} << QList<bool>{} << QStringList{}
                                        << QStringList{} << QStringList{};
        // Earned is what grading recorded, not the marks or the text: a matched point worth no marks is earned, a
        // missed point whose scoring file gives no error text is missed.
        QTest::newRow("earned with no marks, missed without a text")
            << 1 << QList<qint16>{0, 0} << QStringList{"", ""} << QList<bool>{true, false} << QStringList{"a", "b"}
            << QStringList{"a", "c"} << QStringList{"1.0 0 earned [] [a] [a]", "1.1 0 missed [] [b] [c]"};
    }

    void pointsOfAGradedQuestion()
    {
        QFETCH(int, question);
        QFETCH(QList<qint16>, scores);
        QFETCH(QStringList, errors);
        QFETCH(QList<bool>, earned);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        QCOMPARE(described(pointRecords(question, graded(scores, errors, earned, answers, keys))), expected);
        // The score record the hand-in fills from it gives the same points.
        grading::TcScoreClss record;
        // The score record stores answers through setOriError and keys through setPrgDa. Its
        // points must match those built from the grader result.
        record.setPointScores(scores);
        record.setErrorStr(errors);
        record.setPointEarned(earned);
        record.setOriError(answers);
        record.setPrgDa(keys);
        QCOMPARE(described(pointRecords(question, record)), expected);
    }

    void aGradedPaper_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("marks"); // per question; -1: no score record
        QTest::addColumn<int>("total");        // -1: none
        QTest::newRow("exam") << int(Mode::Exam) << QList<int>{10, 30, 40} << 80;
        QTest::newRow("exam, nothing earned") << int(Mode::Exam) << QList<int>{0, 0, 0} << 0;
        // A null score record marks that question as not graded. Its slot stays empty and the
        // paper then has no total.
        QTest::newRow("a question not graded") << int(Mode::Exam) << QList<int>{10, -1, 40} << -1;
        // 32767 + 1 does not fit in qint16, so the total is left empty rather than wrapped.
        QTest::newRow("a sum beyond 16 bits") << int(Mode::Exam) << QList<int>{32767, 1, 0} << -1;
        // A practice paper gets no total even when all three questions are graded.
        QTest::newRow("practice: no total") << int(Mode::Practice) << QList<int>{10, 30, 40} << -1;
    }

    void aGradedPaper()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, marks);
        QFETCH(int, total);
        std::array<std::shared_ptr<grading::TcScoreClss>, 3> scores;
        for (int q = 0; q < 3; ++q) {
            if (marks[q] >= 0) {
                // Zero marks pair with an error text and an unearned point, and positive marks
                // pair with an empty error and an earned point. The expected point lines below
                // follow the same rule.
                scores[static_cast<std::size_t>(q)] =
                    score(QString::number(q + 1), static_cast<qint16>(marks[q]), {static_cast<qint16>(marks[q])},
                          {marks[q] > 0 ? QString() : QStringLiteral("错误%1").arg(q + 1)}, {marks[q] > 0});
            }
        }
        const Attempt a = attempt(Mode(mode));
        const ExamRecord r = examRecord(a, scores);
        // examRecord leaves the id at 0. The candidate fields, time used and mode are copied from
        // the attempt unchanged.
        QCOMPARE(r.id, qint64(0));
        QCOMPARE(r.ticket, a.ticket);
        QCOMPARE(r.name, a.name);
        QCOMPARE(r.set, 6);
        QCOMPARE(r.handedIn, a.handedIn);
        QCOMPARE(r.secondsUsed, 900);
        QCOMPARE(r.mode, Mode(mode));
        const std::array<std::optional<qint16>, 3> got{r.blank, r.modi, r.prog};
        QStringList expectedPoints;
        for (int q = 0; q < 3; ++q) {
            QCOMPARE(got[static_cast<std::size_t>(q)],
                     marks[q] >= 0 ? std::optional<qint16>(static_cast<qint16>(marks[q])) : std::nullopt);
            if (marks[q] >= 0) {
                expectedPoints << QStringLiteral("%1.0 %2 %3 [%4] [] []")
                                      .arg(q + 1)
                                      .arg(marks[q])
                                      .arg(marks[q] > 0 ? QStringLiteral("earned") : QStringLiteral("missed"),
                                           marks[q] > 0 ? QString() : QStringLiteral("错误%1").arg(q + 1));
            }
        }
        QCOMPARE(r.total, total >= 0 ? std::optional<qint16>(static_cast<qint16>(total)) : std::nullopt);
        // The points of all graded questions follow one another in question order. A missing
        // question adds none.
        QCOMPARE(described(r.points), expectedPoints);
    }

    void oneQuestion_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<QList<int>>("marks"); // blank, modi, prog; -1: none
        QTest::addColumn<int>("points");
        QTest::newRow("fill-in") << 1 << QList<int>{20, -1, -1} << 3;
        QTest::newRow("correction") << 2 << QList<int>{-1, 20, -1} << 3;
        QTest::newRow("design") << 3 << QList<int>{-1, -1, 20} << 3;
        // A question number outside 1..3 fills no slot and adds no points, yet the record is still
        // built.
        QTest::newRow("no such question") << 4 << QList<int>{-1, -1, -1} << 0;
    }

    void oneQuestion()
    {
        QFETCH(int, question);
        QFETCH(QList<int>, marks);
        QFETCH(int, points);
        // The graded question totals 10 + 10 + 0 = 20, which is the 20 expected in the slot for
        // that question.
        const ExamRecord r =
            questionRecord(attempt(Mode::Practice, -5), question,
                           graded({10, 10, 0}, {"", "", "错"}, {true, true, false}, {"a", "b", "c"}, {"A", "B", "C"}));
        const std::array<std::optional<qint16>, 3> got{r.blank, r.modi, r.prog};
        for (int q = 0; q < 3; ++q) {
            QCOMPARE(got[static_cast<std::size_t>(q)],
                     marks[q] >= 0 ? std::optional<qint16>(static_cast<qint16>(marks[q])) : std::nullopt);
        }
        QVERIFY(!r.total.has_value());
        QCOMPARE(r.mode, Mode::Practice);
        QCOMPARE(r.secondsUsed, 0); // a negative time counts as none
        // All three graded points belong to the record, and each one carries the question number
        // passed in.
        QCOMPARE(r.points.size(), qsizetype(points));
        for (const PointRecord &p : r.points) {
            QCOMPARE(p.question, question);
        }
    }
};

QTEST_GUILESS_MAIN(ExamRecordingTest)
#include "tst_examrecording.moc"
