/*
 * Tests the results window (frmGrade) that a session opens for a graded paper, and the
 * run-comparison box that sits below its error box. init writes three question sets (blank, modi,
 * prog) under the test environment and stores them in the session's exam state. Each test fills
 * paper.records with TcScoreClss records tied to those sets and calls openResults, which hands the
 * paper to the session and finds the shown window. The opinion text starts as pending and is
 * filled in later, after programs are run, so the tests wait on it with QTRY and long timeouts.
 * cleanup deletes windows before the session and then checks that no dialog was shown.
 */
#include "Programs.h"
#include "QuestionSets.h"
#include "TestEnv.h"
#include "Windows.h"

#include "app/ExamSession.h"
#include "grading/TcScoreClss.h"
#include "online/ModIsConnect.h"
#include "paper/QuestionSet.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/widgets/Look.h"
#include "review/widgets/frmGrade.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using namespace zelt;

using testsupport::flushDeletes;

namespace
{

// Fill-in: the digit sum of 3908172. The key wants the reference's exact tokens at both places.
const QByteArray digitsProgram = testsupport::digitSumProgram("    while (n > 0)", QByteArray("        n = n / 10;"));

// Correction: 5! with the two marked lines to put right.
const char *const factorialProgram = "#include <stdio.h>\r\n"
                                     "long fact(int n)\r\n"
                                     "{\r\n"
                                     "    long f;\r\n"
                                     "/**********found**********/\r\n"
                                     "    f = 1;\r\n"
                                     "    while (n > 1)\r\n"
                                     "    {\r\n"
                                     "/**********found**********/\r\n"
                                     "        f = f * n--;\r\n"
                                     "    }\r\n"
                                     "    return f;\r\n"
                                     "}\r\n"
                                     "int main(void)\r\n"
                                     "{\r\n"
                                     "    printf(\"5! = %ld\\n\", fact(5));\r\n"
                                     "    return 0;\r\n"
                                     "}\r\n";

// pending is what the opinion box shows until a result arrives; sameLine2 is the line for point 2
// whose run matches the reference although the point was not scored.
const QString pending = QStringLiteral("正在运行对照…");
const QString sameLine2 = QStringLiteral("第2处：你的程序运行结果与参考答案一致，但未按评分规则得分");

// The grid's texts, row by row.
QStringList gridTexts(QWidget *w)
{
    // Collects cell texts in row-major order. It returns an empty list when there is no MyFlex
    // grid, because the loop condition checks grid. Every cell must hold an item, since item() is
    // dereferenced directly.
    QStringList texts;
    auto *grid = testsupport::child<QTableWidget>(w, "MyFlex");
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        for (int col = 0; col < grid->columnCount(); ++col) {
            texts << grid->item(row, col)->text();
        }
    }
    return texts;
}

// Turns showDesk and showLogin into empty overrides, so calls to them from the session do nothing
// in these tests.
class ResultsSession : public app::ExamSession
{
  public:
    void showDesk() override {}
    void showLogin() override {}
};

} // namespace

class GradeOpinionTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ResultsSession> session;
    grading::GradedPaper paper; ///< what the hand-in graded: the results window shows it
    /// The exam of the session: the results window shows it.
    startup::ExamState &state() const { return session->state(); }
    // Root folder for question sets. init sets it before the first makeSet call, and makeSet
    // relies on that order.
    QString sets;

    // A question set in sets/section: question text, explanation, hand-out, reference answer, scoring points.
    std::shared_ptr<paper::ClsSet> makeSet(const QString &section, const QString &program, const QByteArray &reference,
                                           const QString &scoring)
    {
        // The paths are set on b first; the files they name are written next; only then does
        // BuildSets run. The hand-out (twj) and the answer (da) both receive the same reference
        // bytes. For example, section "blank" with program "BLANK1.C" writes
        // sets/blank/twj/BLANK1.C and sets/blank/da/BLANK1.C.
        const QString folder = sets + QLatin1Char('/') + section;
        auto b = std::make_shared<paper::BuildSet>();
        b->setTestTM(folder + QStringLiteral("/tm.txt"));
        b->setTestPX(folder + QStringLiteral("/px.txt"));
        b->setTestTWJ(QStringList{folder + QStringLiteral("/twj/") + program});
        b->setTestDA(QStringList{folder + QStringLiteral("/da/") + program});
        b->setTestDFD(folder + QStringLiteral("/dfd.txt"));
        TestEnv::writeGbk(b->TestTM(), section + QStringLiteral("题面"));
        TestEnv::writeGbk(b->TestPX(), section + QStringLiteral("评析"));
        TestEnv::writeFile(folder + QStringLiteral("/twj/") + program, reference);
        TestEnv::writeFile(folder + QStringLiteral("/da/") + program, reference);
        TestEnv::writeGbk(b->TestDFD(), scoring);
        auto set = std::make_shared<paper::ClsSet>();
        set->BuildSets(b);
        return set;
    }

    // The full paper score is always 100. full and score are narrowed to qint16, so callers must
    // keep them in that range. Earned points are derived from errors, so errors, answers and keys
    // are listed point by point in the same order.
    static std::shared_ptr<grading::TcScoreClss> record(const QString &number, int full, int score,
                                                        const QStringList &errors, const QStringList &answers,
                                                        const QStringList &keys,
                                                        const std::shared_ptr<paper::ClsSet> &set)
    {
        auto r = std::make_shared<grading::TcScoreClss>();
        r->setFullScore(100);
        r->setPrsFullScore(static_cast<qint16>(full));
        r->setPrsScore(static_cast<qint16>(score));
        r->setPrgNumber(number);
        r->setErrorStr(errors);
        r->setPointEarned(testsupport::earnedWhereNoError(errors));
        r->setOriError(answers);
        r->setPrgDa(keys);
        r->BuildSets(set);
        return r;
    }

    // Blank: point 2 refused although it works. Modi: answers given; both points refused.
    void gradePaper(const QStringList &modiAnswers)
    {
        // Blank scores 15 of 30: point 1 is clean, and point 2 is refused although "n /= 10;"
        // behaves like the key "n=n/10;". Modi scores 0 and prog scores 40. The total, 15 + 0 + 40
        // = 55, is what Label7 must show.
        paper.records[0] =
            record("1", 30, 15, {"", QStringLiteral("第2处填空错误")}, {"    while (n > 0)", "        n /= 10;"},
                   {"while(n>0)", "n=n/10;"}, state().BlankSet);
        paper.records[1] = record("2", 30, 0, {QStringLiteral("第1处修改错误"), QStringLiteral("第2处修改错误")},
                                  modiAnswers, {"f=1;", "f=f*n--;"}, state().ModiSet);
        paper.records[2] = record("3", 40, 40, {""}, {}, {}, state().ProgSet);
    }

    // QList::value(0) yields a null pointer when no frmGrade is shown, so callers QVERIFY the
    // result.
    review::ui::frmGrade *openResults()
    {
        session->setGradedPaper(paper);
        session->showResults();
        return testsupport::shownWindows<review::ui::frmGrade>().value(0);
    }

  private Q_SLOTS:
    // The look is applied once for all tests. The fixed sizes and geometries asserted below depend
    // on it.
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        // env must exist first: the state paths below are built from env->appDir() and
        // env->root().
        env = std::make_unique<TestEnv>();
        session = std::make_unique<ResultsSession>();
        paper = {};
        // The real probe is replaced with one that returns a default-constructed state. cleanup
        // clears it with nullptr.
        online::ModIsConnect::setConnectionProbe([] { return online::ModIsConnect::ConnectionState{}; });
        state().ResFolder = env->appDir() + QStringLiteral("\\Resource");
        state().ResTempFolder = state().ResFolder + QStringLiteral("\\TEMP\\");
        TestEnv::writeGbk(state().ResFolder + QStringLiteral("\\page\\zelt.htm"), QStringLiteral("本地网页"));
        // PaperNO is 3 to match the three records filled in paper.records[0..2].
        state().PaperNO = 3;
        sets = env->root() + QStringLiteral("/sets");
        // Scoring lines use @@@ between fields and ### between points. Each point is worth 15, and
        // the key tokens match the keys that record() is given.
        state().BlankSet = makeSet(QStringLiteral("blank"), QStringLiteral("BLANK1.C"), digitsProgram,
                                   QStringLiteral("1@@@BLANK1.C@@@15@@@found@@@while(n>0)@@@第1处填空错误###"
                                                  "1@@@BLANK1.C@@@15@@@found@@@n=n/10;@@@第2处填空错误"));
        state().ModiSet = makeSet(QStringLiteral("modi"), QStringLiteral("MODI1.C"), factorialProgram,
                                  QStringLiteral("1@@@MODI1.C@@@15@@@found@@@f=1;@@@第1处修改错误###"
                                                 "1@@@MODI1.C@@@15@@@found@@@f=f*n--;@@@第2处修改错误"));
        state().ProgSet = makeSet(QStringLiteral("prog"), QStringLiteral("PROG1.C"), "int main(void) { return 0; }\r\n",
                                  QStringLiteral("OUT.DAT@@@40@@@1@@@结果错误"));
        // A 30-minute reload time is written through the reader, so the session has a clock to
        // use.
        auto clock = std::make_shared<startup::SetTime>();
        clock->SetReloadTime(QStringLiteral("00:30:00"));
        state().ExamClock = clock;
        state().ClockReader = std::make_shared<startup::GetTime>();
        state().ClockReader->WriteTime(clock);
        // Creates the candidate folder on the host through the drive mapping.
        QDir().mkpath(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001")));
    }

    void cleanup()
    {
        // Windows go before the session they belong to. If the dialog QCOMPARE fails it returns
        // early, and the next init replaces env.
        testsupport::deleteWindows<review::ui::frmGrade>();
        session.reset();
        online::ModIsConnect::setConnectionProbe(nullptr);
        QCOMPARE(env->dialogs().shown.size(), 0);
        env.reset();
    }

    void opinionBelowTheErrors()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        gradePaper({"    f = 0;", "        f *= n--;"});
        review::ui::frmGrade *w = openResults();
        QVERIFY(w);
        // The candidate answer keeps its typed indentation after the label, while the key is shown
        // as stored, without blanks.
        const QString errors =
            QStringLiteral("第2处填空错误\n您做的答案是：          n /= 10;\n正确的答案是：  n=n/10;\n");
        const QStringList grid{
            "",   "题号", "本题分值",     "考生得分", "程序填空的分", "1", "30", "15", "程序修改的分", "2",
            "30", "0",    "程序设计的分", "3",        "40",           "40"};
        // At once, before any run is done.
        QCOMPARE(testsupport::controlText(w, "TxtOpinion"), pending);
        QCOMPARE(testsupport::controlText(w, "LabOpinion"), QStringLiteral("运行对照："));
        // CmdKsErr switches to the error page, where both the error box and the opinion box are
        // visible.
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdKsErr"), Qt::LeftButton);
        QVERIFY(testsupport::child<QTextEdit>(w, "TxtOpinion")->isVisible());
        QCOMPARE(testsupport::controlText(w, "RTxtBox2"), errors);

        // Up to 60 s for the runs. Only point 2 differs from the key, and its run matches.
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::controlText(w, "TxtOpinion"), sameLine2, 60000);
        // The page, the grid and the total stay as graded.
        QCOMPARE(testsupport::controlText(w, "RTxtBox2"), errors);
        QCOMPARE(gridTexts(w), grid);
        // Label7 is the paper total of 55, and Label9 is this question's 15. Running the programs
        // changes neither, and the record's score stays 15 as well.
        QCOMPARE(testsupport::controlText(w, "Label7"), QStringLiteral("55"));
        QCOMPARE(testsupport::controlText(w, "Label9"), QStringLiteral("15"));
        QCOMPARE(paper.records[0]->PrsScore(), qint16(15));

        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QCOMPARE(testsupport::controlText(w, "Label3"), QStringLiteral("2/3"));
        // Modi point 1 ("f = 0;") gives a different result, and point 2 ("f *= n--;") matches
        // without being scored, so both lines appear.
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::controlText(w, "TxtOpinion"),
                                  QStringLiteral("第1处：运行结果与参考答案不一致\n") + sameLine2, 60000);
        QCOMPARE(testsupport::controlText(w, "RTxtBox2"),
                 QStringLiteral("第1处修改错误\n您做的答案是：      f = 0;\n正确的答案是：  f=1;\n"
                                "第2处修改错误\n您做的答案是：          f *= n--;\n"
                                "正确的答案是：  f=f*n--;\n"));
        QVERIFY(testsupport::child<QTextEdit>(w, "TxtOpinion")->isVisible());

        // The opinion box must lie below the error box, inside Frame1, with the browser hidden.
        const QRect opinionBox = testsupport::child<QTextEdit>(w, "TxtOpinion")->geometry();
        QVERIFY(testsupport::child<QTextEdit>(w, "RTxtBox2")->geometry().bottom() < opinionBox.top());
        QVERIFY(!testsupport::child<QWidget>(w, "WebBrowser1")->isVisible());
        // The frame holds both boxes, and the buttons stay below it.
        QVERIFY(testsupport::child<QWidget>(w, "Frame1")->rect().contains(opinionBox));
        QVERIFY(testsupport::child<QWidget>(w, "Frame1")->geometry().bottom() <
                testsupport::child<QWidget>(w, "Picture2")->y());
        QVERIFY(w->rect().contains(testsupport::child<QWidget>(w, "Picture2")->geometry()));

        // The design question gets no opinion: the error box takes the band.
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QVERIFY(!testsupport::child<QTextEdit>(w, "TxtOpinion")->isVisible());
        QVERIFY(!testsupport::child<QLabel>(w, "LabOpinion")->isVisible());
        // Without an opinion, the error box stretches down to where the opinion box ended.
        QCOMPARE(testsupport::child<QTextEdit>(w, "RTxtBox2")->geometry().bottom(), opinionBox.bottom());
        // Back on page 1 the first result shows again without running anything anew.
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdPre"), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdPre"), Qt::LeftButton);
        // Compared at once, without QTRY: the earlier result is reused rather than awaited.
        QCOMPARE(testsupport::controlText(w, "TxtOpinion"), sameLine2);
        QCOMPARE(gridTexts(w), grid);
    }

    void withoutCompiler()
    {
        // No SKIP_UNLESS_PROGRAMS_RUN here, because nothing has to run. With no compiler on PATH,
        // each question reports the fixed text instead.
        gradePaper({"    f = 0;", "        f *= n--;"});
        // An empty program folder in PATH: no compiler to be found.
        const QString emptyBin = env->root() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(emptyBin));
        EnvGuard path("PATH", QFile::encodeName(emptyBin));
        review::ui::frmGrade *w = openResults();
        QVERIFY(w);
        const QString off = QStringLiteral("未找到C编译器，无法给出运行对照。");
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::controlText(w, "TxtOpinion"), off, 20000);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::controlText(w, "TxtOpinion"), off, 20000);
        // The total and the error page are unaffected by the missing compiler.
        QCOMPARE(testsupport::controlText(w, "Label7"), QStringLiteral("55"));
        QCOMPARE(testsupport::controlText(w, "RTxtBox2").left(7), QStringLiteral("第1处修改错误"));
    }

    // With nothing missed in blank or modi, no TxtOpinion child is created at all. The window
    // keeps its 632×485 size and the error box keeps its rectangle.
    void nothingMissedKeepsTheDesign()
    {
        paper.records[0] = record("1", 30, 30, {"", ""}, {"a", "b"}, {"a", "b"}, state().BlankSet);
        paper.records[1] = record("2", 30, 30, {"", ""}, {"a", "b"}, {"a", "b"}, state().ModiSet);
        paper.records[2] = record("3", 40, 0, {QStringLiteral("结果错误")}, {}, {}, state().ProgSet);
        review::ui::frmGrade *w = openResults();
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(632, 485));
        QVERIFY(!w->findChild<QTextEdit *>(QStringLiteral("TxtOpinion")));
        QCOMPARE(testsupport::child<QWidget>(w, "RTxtBox2")->geometry(), QRect(12, 188, 593, 121));
    }

    void closingWhileRunning_data()
    {
        // Closing through the exit button and through the window's close box must both stop the
        // runs.
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("退  出") << false;
        QTest::newRow("close box") << true;
    }
    void closingWhileRunning()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        QFETCH(bool, closeBox);
        // Endless loops at every point: each run would take its whole time limit.
        paper.records[0] =
            record("1", 30, 0, {QStringLiteral("第1处填空错误"), QStringLiteral("第2处填空错误")},
                   {"    while (n >= 0)", "        n = n * 1;"}, {"while(n>0)", "n=n/10;"}, state().BlankSet);
        paper.records[1] =
            record("2", 30, 0, {QStringLiteral("第1处修改错误"), QStringLiteral("第2处修改错误")},
                   {"    f = 1; for (;;) ;", "        f = f * n;"}, {"f=1;", "f=f*n--;"}, state().ModiSet);
        paper.records[2] = record("3", 40, 40, {""}, {}, {}, state().ProgSet);
        QPointer<review::ui::frmGrade> w = openResults();
        QVERIFY(w);
        // The wait lets the runs start; the answers loop forever, so the box is still pending
        // afterwards.
        QTest::qWait(1500); // into the runs
        QCOMPARE(testsupport::controlText(w, "TxtOpinion"), pending);
        QElapsedTimer clock;
        clock.start();
        if (closeBox) {
            w->close();
        } else {
            QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
        }
        // flushDeletes processes deferred deletes; the QPointer becomes null only once the window
        // is really destroyed.
        flushDeletes();
        QVERIFY(!w);
        // Without stopping, the runs still to come would take two seconds each.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        // A short wait so that any late result would be delivered to the destroyed window here,
        // inside the test.
        QTest::qWait(100); // nothing arrives for the window that is gone
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(GradeOpinionTest)
#include "tst_gradeopinion.moc"
