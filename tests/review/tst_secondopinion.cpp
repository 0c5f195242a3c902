/*
 * Checks the second opinion on fill-in points the grader marked as missed: each candidate line is
 * placed into the reference answer at its place, run, and its run compared with the reference's
 * own, giving one verdict line per missed place. blankSet writes a hand-out, a reference answer
 * and a scoring file under setDir and builds a set from them, and record builds a graded record
 * whose earned flags follow its error texts. opinionQuestion turns the set and record into a
 * question, or nothing when there is nothing to judge. judgeQuestion runs that question under the
 * given limits, and opinionUnavailable tells why no runs can be made on this machine.
 */
#include "Programs.h"
#include "QuestionSets.h"
#include "TestEnv.h"

#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "platform/Gbk.h"
#include "platform/Sandbox.h"
#include "review/SecondOpinion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace zelt;

namespace
{

// The reference's lines for the two places; the judging rows replace one or both of them.
const QByteArray referenceLoop = "    while (n > 0)";
const QByteArray referenceStep = "        n = n / 10;";

// The key takes exactly the reference's tokens at both places (rule kind 1): another spelling that works is refused.
const QString exactKey = QStringLiteral("1@@@BLANK1.C@@@15@@@found@@@while(n>0)@@@第1处填空错误###"
                                        "1@@@BLANK1.C@@@15@@@found@@@n=n/10;@@@第2处填空错误");

} // namespace

class SecondOpinionTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    // Root of the fill-in set inside the fresh environment; init sets it again for each test.
    QString setDir;

    // The fill-in set: hand-out BLANK1.C with the places open, reference answer, scoring points.
    std::shared_ptr<paper::ClsSet> blankSet(const QByteArray &reference, const QString &scoring)
    {
        auto b = std::make_shared<paper::BuildSet>();
        b->setTestTWJ(QStringList{setDir + QStringLiteral("/twj/BLANK1.C")});
        b->setTestDA(QStringList{setDir + QStringLiteral("/da/BLANK1.C")});
        b->setTestDFD(setDir + QStringLiteral("/dfd.txt"));
        TestEnv::writeFile(setDir + QStringLiteral("/twj/BLANK1.C"),
                           testsupport::digitSumProgram("___1___", "___2___"));
        TestEnv::writeFile(setDir + QStringLiteral("/da/BLANK1.C"), reference);
        TestEnv::writeFile(setDir + QStringLiteral("/dfd.txt"), platform::gbk::encode(scoring));
        auto set = std::make_shared<paper::ClsSet>();
        set->BuildSets(b);
        return set;
    }

    static grading::TcScoreClss record(const QString &number, const QStringList &errors, const QStringList &answers)
    {
        grading::TcScoreClss r;
        r.setPrgNumber(number);
        r.setErrorStr(errors);
        // Flags are derived from the error texts, so a point with an error text counts as missed.
        r.setPointEarned(testsupport::earnedWhereNoError(errors));
        // The candidate's lines, one per point, in point order.
        r.setOriError(answers);
        return r;
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        setDir = env->root() + QStringLiteral("/set/blank");
    }

    void cleanup() { env.reset(); }

    void judging_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("expected");
        const QString e1 = QStringLiteral("第1处填空错误");
        const QString e2 = QStringLiteral("第2处填空错误");
        // n /= 10 does what n = n / 10; does, but its tokens differ from the key, so the run
        // matches while the score was withheld.
        QTest::newRow("the key wanted the exact tokens, the line works the same")
            << QString::fromLatin1(referenceLoop) << QStringLiteral("        n /= 10;") << QStringList{"", e2}
            << QStringLiteral("第2处：你的程序运行结果与参考答案一致，但未按评分规则得分");
        QTest::newRow("behaves differently")
            << QStringLiteral("    while (n > 10)") << QString::fromLatin1(referenceStep) << QStringList{e1, ""}
            << QStringLiteral("第1处：运行结果与参考答案不一致");
        QTest::newRow("does not compile") << QString::fromLatin1(referenceLoop) << QStringLiteral("        n = n / ;")
                                          << QStringList{"", e2} << QStringLiteral("第2处：无法编译");
        // The marker left in the loop line keeps the program from compiling.
        QTest::newRow("blank left open") << QStringLiteral("___1___") << QString::fromLatin1(referenceStep)
                                         << QStringList{e1, ""} << QStringLiteral("第1处：无法编译");
        // With n >= 0 the loop never ends once n reaches 0, so the wall limit ends the run.
        QTest::newRow("endless loop") << QStringLiteral("    while (n >= 0)") << QString::fromLatin1(referenceStep)
                                      << QStringList{e1, ""} << QStringLiteral("第1处：运行超时");
        // The write through a null pointer ends the program abnormally.
        QTest::newRow("crash") << QString::fromLatin1(referenceLoop)
                               << QStringLiteral("        n = n / 10; *(volatile int *)0 = 1;") << QStringList{"", e2}
                               << QStringLiteral("第2处：程序未能正常运行结束");
        // Each point is judged in the reference answer: the wrong loop does not spoil the verdict on the step.
        QTest::newRow("two missed points, each judged alone")
            << QStringLiteral("    while (n > 10)") << QStringLiteral("        n /= 10;") << QStringList{e1, e2}
            << QStringLiteral(
                   "第1处：运行结果与参考答案不一致\n第2处：你的程序运行结果与参考答案一致，但未按评分规则得分");
        QTest::newRow("an earned point gives no line, even when its line differs")
            << QStringLiteral("    while (n > 10)") << QStringLiteral("        n /= 10;") << QStringList{"", e2}
            << QStringLiteral("第2处：你的程序运行结果与参考答案一致，但未按评分规则得分");
        // An empty candidate line is still run in its place, and here the verdict is a timeout.
        QTest::newRow("the candidate's line was not collected")
            << QString::fromLatin1(referenceLoop) << QString() << QStringList{"", e2}
            << QStringLiteral("第2处：运行超时");
    }
    void judging()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        QFETCH(QString, loop);
        QFETCH(QString, step);
        QFETCH(QStringList, errors);
        QFETCH(QString, expected);
        // The reference answer holds the correct lines at both places.
        const auto set = blankSet(testsupport::digitSumProgram(referenceLoop, referenceStep), exactKey);
        const grading::TcScoreClss graded = record(QStringLiteral("1"), errors, {loop, step});
        // The third argument is the folder that holds the set.
        const std::optional<review::OpinionQuestion> q =
            review::opinionQuestion(*set, graded, env->root() + QStringLiteral("/set"));
        QVERIFY(q);
        QVERIFY(review::hasJudgeablePoints(*q));
        grading::runner::Settings s;
        // Short limits let the endless loop row end within about three seconds.
        s.run.cpuSeconds = 1;
        s.run.wallMs = 3000;
        const review::QuestionOpinion opinion = review::judgeQuestion(*q, s);
        QVERIFY(!opinion.referenceFailed);
        // Points marked earned in the record give no verdict line, whatever their lines hold.
        QCOMPARE(opinion.text(), expected);
        // What was graded stays as it was.
        QCOMPARE(graded.ErrorStr(), errors);
        QCOMPARE(graded.OriError(), (QStringList{loop, step}));
    }

    void referenceThatDoesNotRun()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        // The reference itself never ends, so there is nothing to compare against: referenceFailed
        // is set and no points are judged.
        const auto set = blankSet(testsupport::digitSumProgram("    while (n >= 0)", referenceStep), exactKey);
        const std::optional<review::OpinionQuestion> q = review::opinionQuestion(
            *set, record(QStringLiteral("1"), {QStringLiteral("第1处填空错误"), ""}, {"    while (n > 0)", ""}), {});
        QVERIFY(q);
        grading::runner::Settings s;
        s.run.cpuSeconds = 1;
        s.run.wallMs = 3000;
        const review::QuestionOpinion opinion = review::judgeQuestion(*q, s);
        QVERIFY(opinion.referenceFailed);
        QVERIFY(opinion.points.isEmpty());
        QCOMPARE(opinion.text(), QStringLiteral("参考答案程序在本机未能正常运行，无法给出运行对照。"));
    }

    // Nothing is run for what cannot be judged.
    void nothingToJudge_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("scoring");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("question");
        const QString e1 = QStringLiteral("第1处填空错误");
        QTest::newRow("every point earned") << "1" << exactKey << QStringList{"", ""} << true;
        // The question exists but its point depends on 16-bit int, so it has nothing judgeable.
        QTest::newRow("a point that depends on 16-bit int")
            << "1"
            << QStringLiteral("C16@@@BLANK1.C@@@15@@@found@@@while(n>0)@@@第1处填空错误###"
                              "1@@@BLANK1.C@@@15@@@found@@@n=n/10;@@@第2处填空错误")
            << QStringList{e1, ""} << true;
        // A design question, a missing number, no graded points or a scoring file without the
        // marker all give no question.
        QTest::newRow("the design question") << "3" << exactKey << QStringList{e1, ""} << false;
        QTest::newRow("no record number") << "" << exactKey << QStringList{e1, ""} << false;
        QTest::newRow("no points graded") << "1" << exactKey << QStringList{} << false;
        QTest::newRow("no marker in the scoring file")
            << "2" << QStringLiteral("1@@@BLANK1.C@@@15@@@@@@while(n>0)@@@第1处填空错误") << QStringList{e1} << false;
    }
    void nothingToJudge()
    {
        QFETCH(QString, number);
        QFETCH(QString, scoring);
        QFETCH(QStringList, errors);
        QFETCH(bool, question);
        const auto set = blankSet(testsupport::digitSumProgram(referenceLoop, referenceStep), scoring);
        const std::optional<review::OpinionQuestion> q =
            review::opinionQuestion(*set, record(number, errors, {"    while (n != 0)", ""}), {});
        QCOMPARE(q.has_value(), question);
        if (q) {
            QVERIFY(!review::hasJudgeablePoints(*q));
            // Called with default settings, since nothing is to be run here.
            const review::QuestionOpinion opinion = review::judgeQuestion(*q);
            QVERIFY(opinion.points.isEmpty() && !opinion.referenceFailed);
            QCOMPARE(opinion.text(), QString());
        }
    }

    void setWithoutFiles()
    {
        // The set's files were never written: no question, no failure.
        QVERIFY(!review::opinionQuestion(paper::ClsSet(), record("1", {"x"}, {"y"}), {}));
        auto b = std::make_shared<paper::BuildSet>();
        b->setTestTWJ(QStringList{setDir + QStringLiteral("/twj/BLANK1.C")});
        b->setTestDA(QStringList{setDir + QStringLiteral("/da/BLANK1.C")});
        b->setTestDFD(setDir + QStringLiteral("/dfd.txt"));
        paper::ClsSet set;
        set.BuildSets(b);
        // Paths are set but the files behind them do not exist.
        QVERIFY(!review::opinionQuestion(set, record("1", {"x"}, {"y"}), {}));
    }

    void stoppedEarly()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        const auto set = blankSet(testsupport::digitSumProgram(referenceLoop, referenceStep), exactKey);
        const std::optional<review::OpinionQuestion> q = review::opinionQuestion(
            *set,
            record(QStringLiteral("1"), {QStringLiteral("第1处填空错误"), QStringLiteral("第2处填空错误")},
                   {"    while (n >= 0)", "        n = n / 10;"}),
            {});
        QVERIFY(q);
        grading::runner::Settings s;
        // The stop flag is set before the call, so judging gives up before running any point.
        auto stop = std::make_shared<std::atomic<bool>>(true);
        s.stop = stop;
        QElapsedTimer clock;
        clock.start();
        const review::QuestionOpinion opinion = review::judgeQuestion(*q, s);
        QVERIFY(opinion.points.isEmpty() && !opinion.referenceFailed);
        QVERIFY(clock.elapsed() < 2000); // the endless loop was never run to its limit
    }

    void unavailable_data()
    {
        QTest::addColumn<bool>("compiler");
        QTest::addColumn<bool>("isolation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("compiler and sandbox") << true << true << QString();
        QTest::newRow("no C compiler") << false << true << QStringLiteral("未找到C编译器，无法给出运行对照。");
        QTest::newRow("no C compiler, no sandbox")
            << false << false << QStringLiteral("未找到C编译器，无法给出运行对照。");
        QTest::newRow("no sandbox") << true << false << QStringLiteral("无法在隔离环境中运行程序，无法给出运行对照。");
    }
    void unavailable()
    {
        QFETCH(bool, compiler);
        QFETCH(bool, isolation);
        QFETCH(QString, expected);
        // Only the row with both compiler and sandbox needs programs to run; the other rows need
        // gcc installed only where they keep the compiler.
        if (compiler && isolation) {
            SKIP_UNLESS_PROGRAMS_RUN();
        } else {
            REQUIRE_OR_SKIP(!compiler || !QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty(),
                            "gcc is not installed");
        }
        // An empty program folder in PATH hides the compiler, as on a machine without one.
        const QString emptyBin = env->root() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(emptyBin));
        std::optional<EnvGuard> path;
        if (!compiler) {
            // PATH is replaced only for the rows without a compiler.
            path.emplace("PATH", QFile::encodeName(emptyBin));
        }
        if (!isolation) {
            // Forcing limits alone stands for a machine without a sandbox; a missing compiler is
            // still reported first, as the no compiler, no sandbox row shows.
            platform::sandbox::forceIsolation(platform::sandbox::Isolation::Limits);
        }
        const std::optional<QString> why = review::opinionUnavailable();
        // Isolation is reset before the compare, so a failing compare cannot leave it forced for
        // later tests.
        platform::sandbox::forceIsolation(std::nullopt);
        QCOMPARE(why.value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(SecondOpinionTest)
#include "tst_secondopinion.moc"
