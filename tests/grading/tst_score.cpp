/*
 * Checks the per-question score records and the paper-level grading built on them. writePaper
 * writes a three-question set under the test's resource folder: a containment-matched blank
 * question, a token-matched modification question and a result-file design question. It also
 * writes one candidate's answers into a chosen folder and stores the three sets in the exam state.
 * checkPaper then asserts the exact records that GradePaper or GradeSets return for that paper.
 * Other tests cover an empty record, how a record reaches its question files through its set,
 * FillScore's copying, and grading stopping at the first question that fails, which leaves the
 * later records empty.
 */
#include "Checks.h"
#include "QuestionSets.h"
#include "TestEnv.h"

#include "grading/HandIn.h"
#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "startup/ExamState.h"

#include <QtTest>

using namespace zelt;
using testsupport::linePoint;
using testsupport::progPoint;
using testsupport::scoringText;

namespace
{

// A question set in folder, with its answer files da.c and other.c unless it has none.
std::shared_ptr<paper::ClsSet> makeSet(const QString &folder, bool withAnswers = true)
{
    // Dropping the answer-file list is how the failure tests break a set: grading a set built with
    // an empty list is expected to fail with subscriptOutOfRange.
    return testsupport::questionSet(folder, withAnswers ? QStringList{"da.c", "other.c"} : QStringList{});
}

} // namespace

// init gives each test a fresh TestEnv and ExamState, so sets and candidate files never carry over
// from one test to the next.
class ScoreTest : public QObject
{
    Q_OBJECT

  private:
    // Reset only in cleanup, after the dialog check, so the check still reads this environment's
    // record of shown dialogs.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<zelt::startup::ExamState> state; ///< the exam of the running test
    // Folder inside the application folder that holds the blank, modi and prog set folders written
    // by writePaper.
    QString setRoot;

    // A small paper: blank 3 x 10 (containment), modi 3 x 10 (token), prog 2 x 20.
    void writePaper(const QString &examineeFolder)
    {
        // The candidate's blank lines earn points 2 and 3 only. With spaces removed, 'while (n >=
        // 0)' becomes 'while(n>=0)', which does not contain 'while(n>0)'. 's += n % 10;' contains
        // the second '$' alternative, and 'return s;' becomes 'returns;'. That gives the 20 of 30
        // that checkPaper expects.
        TestEnv::writeGbk(
            setRoot + "/blank/dfd.txt",
            scoringText(
                {linePoint("2", "BLANK1.C", "10", "found", "while(n>0)", QStringLiteral("第1处填空错误")),
                 linePoint("2", "BLANK1.C", "10", "found", "s=s+n%10;$s+=n%10;", QStringLiteral("第2处填空错误")),
                 linePoint("2", "BLANK1.C", "10", "found", "returns;", QStringLiteral("第3处填空错误"))}));
        TestEnv::writeGbk(setRoot + "/blank/da/da.c", "/**********found**********/\r\n    while (n > 0)\r\n"
                                                      "/**********found**********/\r\n        s = s + n % 10;\r\n"
                                                      "/**********found**********/\r\n    return s;\r\n");
        // Kind 1 splits the expected text at '@@' into tokens: removing 'for', 'j=0;', 'j<n;' and
        // 'j++' from '  for (j=0; j<n; j++)' leaves only spaces and parentheses, so all three
        // points earn and the total is 30.
        TestEnv::writeGbk(
            setRoot + "/modi/dfd.txt",
            scoringText(
                {linePoint("1", "MODI1.C", "10", "found", "for@@j=0;@@j<n;@@j++", QStringLiteral("第1处修改错误")),
                 linePoint("1", "MODI1.C", "10", "found", "t=a[j];", QStringLiteral("第2处修改错误")),
                 linePoint("1", "MODI1.C", "10", "found", "a[j+1]=t;", QStringLiteral("第3处修改错误"))}));
        // The modi answer file uses bare LF while the candidate files use CRLF; both are read as
        // lines, and the keys come out without line ends.
        TestEnv::writeGbk(setRoot + "/modi/da/da.c", "/***found***/\nfor(j=0; j<n; j++)\n/***found***/\nt=a[j];\n"
                                                     "/***found***/\na[j+1]=t;\n");
        // The candidate's out.dat holds 'sum=15', so point 1 earns 20, but it has 'max=4' where
        // 'max=5' is expected, so the two-part point 2 misses and the total is 20 of 40.
        TestEnv::writeGbk(
            setRoot + "/prog/dfd.txt",
            scoringText({progPoint("out.dat", "20", "sum=15", QStringLiteral("和不正确")),
                         progPoint("out.dat", "20", "avg=3$max=5", QStringLiteral("平均值或最大值不正确"))}));

        TestEnv::writeGbk(platform::paths::join(examineeFolder, "BLANK1.C"),
                          "/**********found**********/\r\n    while (n >= 0)\r\n/**********found**********/\r\n"
                          "        s += n % 10;\r\n/**********found**********/\r\n    return s;\r\n");
        TestEnv::writeGbk(
            platform::paths::join(examineeFolder, "MODI1.C"),
            "/***found***/\r\n  for (j=0; j<n; j++)\r\n/***found***/\r\nt=a[j];\r\n/***found***/\r\na[j+1]=t;\r\n");
        TestEnv::writeGbk(platform::paths::join(examineeFolder, "out.dat"), "sum=15\r\navg=3 max=4\r\n");

        // GradePaper reads these three sets from the exam state in blank, modi, prog order, and
        // the records report tm.txt and px.txt beneath each set folder.
        state->BlankSet = makeSet(setRoot + "/blank");
        state->ModiSet = makeSet(setRoot + "/modi");
        state->ProgSet = makeSet(setRoot + "/prog");
    }

    // Asserts the exact records for writePaper's paper, whichever grading call produced them.
    void checkPaper(const grading::GradedPaper &paper)
    {
        // Records come back in blank, modi, prog order; all three must be set before any accessor
        // runs.
        const auto blank = paper.records[0];
        const auto modi = paper.records[1];
        const auto prog = paper.records[2];
        QVERIFY(blank && modi && prog);

        // FullScore is 100 for every question, while PrsFullScore is the question's share: 30, 30
        // and 40.
        QCOMPARE(blank->FullScore(), qint16(100));
        QCOMPARE(blank->PrsFullScore(), qint16(30));
        QCOMPARE(blank->PrsScore(), qint16(20));
        QCOMPARE(blank->PrgNumber(), QStringLiteral("1"));
        // ErrorStr, PointEarned, OriError and PrgDa each hold one entry per scoring point, and an
        // earned point has an empty error text. OriError and PrgDa keep the lines exactly as
        // written, leading spaces included.
        QCOMPARE(blank->ErrorStr(), (QStringList{QStringLiteral("第1处填空错误"), "", ""}));
        QCOMPARE(blank->PointEarned(), (QList<bool>{false, true, true}));
        QCOMPARE(blank->OriError(), (QStringList{"    while (n >= 0)", "        s += n % 10;", "    return s;"}));
        QCOMPARE(blank->PrgDa(), (QStringList{"    while (n > 0)", "        s = s + n % 10;", "    return s;"}));
        // The set folder is joined to tm.txt or px.txt with a backslash, so that separator shows
        // even after a host path with forward slashes.
        QCOMPARE(blank->PrgTm(), setRoot + "/blank\\tm.txt");
        QCOMPARE(blank->PrgPx(), setRoot + "/blank\\px.txt");

        QCOMPARE(modi->FullScore(), qint16(100));
        QCOMPARE(modi->PrsFullScore(), qint16(30));
        QCOMPARE(modi->PrsScore(), qint16(30));
        QCOMPARE(modi->PrgNumber(), QStringLiteral("2"));
        QCOMPARE(modi->ErrorStr(), (QStringList{"", "", ""}));
        QCOMPARE(modi->OriError(), (QStringList{"  for (j=0; j<n; j++)", "t=a[j];", "a[j+1]=t;"}));
        QCOMPARE(modi->PrgDa(), (QStringList{"for(j=0; j<n; j++)", "t=a[j];", "a[j+1]=t;"}));
        QCOMPARE(modi->PrgTm(), setRoot + "/modi\\tm.txt");

        QCOMPARE(prog->FullScore(), qint16(100));
        QCOMPARE(prog->PrsFullScore(), qint16(40));
        QCOMPARE(prog->PrsScore(), qint16(20));
        QCOMPARE(prog->PrgNumber(), QStringLiteral("3"));
        QCOMPARE(prog->ErrorStr(), (QStringList{"", QStringLiteral("平均值或最大值不正确")}));
        // The design question is graded from its result file: its record carries no answer lines of another
        // question, but per point the expected text (of the missed point the part it was missed on) and the line
        // the program wrote in its place.
        QCOMPARE(prog->OriError(), (QStringList{"", "avg=3 max=4"}));
        // For the missed point the key is only 'max=5', the part not found in the result file,
        // rather than the whole 'avg=3$max=5'.
        QCOMPARE(prog->PrgDa(), (QStringList{"sum=15", "max=5"}));
        QCOMPARE(prog->PrgPx(), setRoot + "/prog\\px.txt");
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        state = std::make_unique<zelt::startup::ExamState>();
        // Placed inside this test's TestEnv, so every test writes its sets into a new folder.
        setRoot = env->appDir() + QStringLiteral("/Resource/TEMP");
    }

    void cleanup()
    {
        // Grading has to report its problems through its results alone; any dialog the environment
        // recorded fails the test.
        QVERIFY(env->dialogs().shown.isEmpty());
        env.reset();
    }

    void newRecordIsEmpty()
    {
        // A default record has zero scores, empty lists and no number. Its question files fail
        // with objectNotSet because no set is attached.
        const grading::TcScoreClss r;
        QCOMPARE(r.FullScore(), qint16(0));
        QCOMPARE(r.PrsFullScore(), qint16(0));
        QCOMPARE(r.PrsScore(), qint16(0));
        QCOMPARE(r.ErrorStr(), QStringList{});
        QCOMPARE(r.PrgNumber(), QString());
        QCOMPARE(r.PrgDa(), QStringList{});
        QCOMPARE(r.OriError(), QStringList{});
        QCOMPARE(FAILURE_OF(r.PrgTm()), platform::errors::objectNotSet());
        QCOMPARE(FAILURE_OF(r.PrgPx()), platform::errors::objectNotSet());
    }

    void setWithoutBuilderFails()
    {
        grading::TcScoreClss r;
        // A set that has no builder behind it gives the same objectNotSet failure as no set at
        // all.
        r.BuildSets(std::make_shared<paper::ClsSet>());
        QCOMPARE(FAILURE_OF(r.PrgTm()), platform::errors::objectNotSet());
        QCOMPARE(FAILURE_OF(r.PrgPx()), platform::errors::objectNotSet());
    }

    void questionFilesAskTheSetEachTime()
    {
        // The record keeps no copy of the paths. Once the set is rebuilt with another builder,
        // PrgTm reports tm2.txt, and PrgPx reports that builder's unset, empty value.
        auto builder = std::make_shared<paper::BuildSet>();
        builder->setTestTM("C:\\t\\tm1.txt");
        builder->setTestPX("C:\\t\\px1.txt");
        auto set = std::make_shared<paper::ClsSet>();
        set->BuildSets(builder);
        grading::TcScoreClss r;
        r.BuildSets(set);
        QCOMPARE(r.PrgTm(), QStringLiteral("C:\\t\\tm1.txt"));
        QCOMPARE(r.PrgPx(), QStringLiteral("C:\\t\\px1.txt"));
        auto other = std::make_shared<paper::BuildSet>();
        other->setTestTM("C:\\t\\tm2.txt");
        set->BuildSets(other);
        QCOMPARE(r.PrgTm(), QStringLiteral("C:\\t\\tm2.txt"));
        QCOMPARE(r.PrgPx(), QString());
    }

    void fillScore_data()
    {
        // PrsFullScore depends only on the question number: 40 for '3', and 30 for '1', '2' or any
        // other text such as '4'.
        QTest::addColumn<QString>("n");
        QTest::addColumn<int>("full");
        QTest::newRow("1") << "1" << 30;
        QTest::newRow("2") << "2" << 30;
        QTest::newRow("3") << "3" << 40;
        QTest::newRow("other") << "4" << 30;
    }

    void fillScore()
    {
        QFETCH(QString, n);
        QFETCH(int, full);
        // Two points but three keys: FillScore copies each list as it stands and does not trim the
        // lists to the number of points.
        grading::TcGrade::GradedQuestion graded;
        graded.gGradeTotal = 17;
        graded.gPointScores = {17, 0};
        graded.gPointErrors = QStringList{"", "E"};
        graded.gPointEarned = {true, false};
        graded.gPointAnswers = QStringList{"a1", "a2"};
        graded.gPointKeys = QStringList{"k1", "k2", "k3"};
        grading::TcScoreClss r;
        // FullScore comes out as 100 and PrsScore is gGradeTotal, 17, whatever the question
        // number.
        grading::FillScore(r, graded, n);
        QCOMPARE(r.FullScore(), qint16(100));
        QCOMPARE(r.PrsFullScore(), qint16(full));
        QCOMPARE(r.PrsScore(), qint16(17));
        QCOMPARE(r.PrgNumber(), n);
        QCOMPARE(r.ErrorStr(), (QStringList{"", "E"}));
        QCOMPARE(r.PointScores(), (QList<qint16>{17, 0}));
        QCOMPARE(r.PointEarned(), (QList<bool>{true, false}));
        // earned past the end of PointEarned, here index 2, gives false rather than failing.
        QVERIFY(r.earned(0) && !r.earned(1) && !r.earned(2));
        QCOMPARE(r.OriError(), (QStringList{"a1", "a2"}));
        QCOMPARE(r.PrgDa(), (QStringList{"k1", "k2", "k3"}));
    }

    void gradePaper()
    {
        // GradePaper with no folder argument reads the candidate's files from this fixed examinee
        // folder.
        writePaper(platform::fixed::examineeFolder());
        const grading::GradedPaper paper = grading::GradePaper(*state);
        QVERIFY(!paper.failure);
        checkPaper(paper);
    }

    // Grading the sets of a paper fills new records of its own, so that a batch can grade many folders.
    void gradeSets()
    {
        // GradeSets takes the sets directly and reads the candidate's files from
        // context.examineeFolder instead of the fixed folder.
        const QString folder = env->root() + QStringLiteral("/batch/candidate");
        writePaper(folder);
        grading::TcGrade::GradingContext context;
        context.examineeFolder = folder;
        const grading::GradedPaper paper =
            grading::GradeSets({state->BlankSet, state->ModiSet, state->ProgSet}, context);
        QVERIFY(!paper.failure);
        checkPaper(paper);
        // The candidate's three files were found in the folder.
        QCOMPARE(context.examineeFilesFound, 3);
    }

    void gradeSetsStopsAtFirstFailure()
    {
        writePaper(platform::fixed::examineeFolder());
        grading::TcGrade::GradingContext context;
        const grading::GradedPaper paper =
            grading::GradeSets({state->BlankSet, makeSet(setRoot + "/modi", false), state->ProgSet}, context);
        QCOMPARE(paper.failure.value_or(QString()), platform::errors::subscriptOutOfRange());
        QVERIFY(paper.records[0] && !paper.records[1] && !paper.records[2]);
        QCOMPARE(paper.records[0]->PrsScore(), qint16(20));
    }

    void gradePaperInOtherFolder()
    {
        // The comma is kept as part of the folder name rather than splitting the path.
        const QString folder = env->root() + QStringLiteral("/batch/candidate,1");
        writePaper(folder);
        checkPaper(grading::GradePaper(*state, folder));
        // The default examinee folder is empty: nothing earned, the prog question's file is missing.
        const grading::GradedPaper empty = grading::GradePaper(*state);
        QCOMPARE(empty.records[0]->PrsScore(), qint16(0));
        QCOMPARE(empty.records[1]->PrsScore(), qint16(0));
        QCOMPARE(empty.records[2]->ErrorStr(), (QStringList{QStringLiteral("结果文件out.dat不存在"), ""}));
        // The second point has no text of its own and is missed all the same.
        QCOMPARE(empty.records[2]->PointEarned(), (QList<bool>{false, false}));
        QCOMPARE(empty.records[2]->PrsScore(), qint16(0));
    }

    void gradePaperStopsAtFirstFailure_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<int>("filled");
        // filled counts the records graded before the broken set. 'unset' removes the set, '-da'
        // keeps it without answer files, and either fails the paper.
        QTest::newRow("blank unset") << "blank" << 0;
        QTest::newRow("blank without answer files") << "blank-da" << 0;
        QTest::newRow("modi unset") << "modi" << 1;
        QTest::newRow("modi without answer files") << "modi-da" << 1;
        QTest::newRow("prog unset") << "prog" << 2;
    }

    void gradePaperStopsAtFirstFailure()
    {
        QFETCH(QString, broken);
        QFETCH(int, filled);
        writePaper(platform::fixed::examineeFolder());
        if (broken == "blank") {
            state->BlankSet.reset();
        } else if (broken == "blank-da") {
            state->BlankSet = makeSet(setRoot + "/blank", false);
        } else if (broken == "modi") {
            state->ModiSet.reset();
        } else if (broken == "modi-da") {
            state->ModiSet = makeSet(setRoot + "/modi", false);
        } else {
            state->ProgSet.reset();
        }
        const grading::GradedPaper paper = grading::GradePaper(*state);
        QVERIFY(paper.failure);
        // Every set before the broken one has a record, while the broken one and all after it have
        // none. records[2] is empty in every row because prog comes last.
        QCOMPARE(bool(paper.records[0]), filled >= 1);
        QCOMPARE(bool(paper.records[1]), filled >= 2);
        QVERIFY(!paper.records[2]);
        if (filled >= 1) {
            // The records that were made carry the same scores and numbers as in a full grading of
            // this paper.
            QCOMPARE(paper.records[0]->PrsScore(), qint16(20));
            QCOMPARE(paper.records[0]->PrgNumber(), QStringLiteral("1"));
        }
        if (filled >= 2) {
            QCOMPARE(paper.records[1]->PrsScore(), qint16(30));
        }
    }
};

QTEST_GUILESS_MAIN(ScoreTest)
#include "tst_score.moc"
