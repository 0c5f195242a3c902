/*
 * Qt Test cases for the exam results window (frmGrade) and its explanation dialog (frmConstrue).
 * Each case first runs init. It builds a fresh TestEnv and a ResultsSession whose desk and login
 * screens only run counting hooks. It writes GBK question folders for three sections and stores a
 * three-record graded paper. The case then calls showResults, takes the first shown frmGrade and
 * checks its child controls by object name. cleanup deletes the windows, then fails the case if
 * the number of message boxes differs from expectedBoxes or a queued answer was never used.
 */
#include "QuestionSets.h"
#include "TestEnv.h"
#include "Windows.h"

#include "app/ExamSession.h"
#include "grading/TcScoreClss.h"
#include "online/ModIsConnect.h"
#include "online/widgets/WebPane.h"
#include "paper/QuestionSet.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/widgets/Look.h"
#include "review/widgets/frmConstrue.h"
#include "review/widgets/frmGrade.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/Questions.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <array>

using namespace zelt;

using testsupport::flushDeletes;

namespace
{

using testsupport::questionSet;
using testsupport::scoreRecord;

// True when the whole text of the box is selected, from its start.
bool wholeTextSelected(QTextEdit *box)
{
    const QTextCursor c = box->textCursor();
    // QTextDocument::characterCount includes the final paragraph separator, so the last selectable
    // position is one less. Read-only is part of the check, so a box that is fully selected but
    // still editable fails.
    return c.selectionStart() == 0 && c.selectionEnd() == box->document()->characterCount() - 1 && box->isReadOnly();
}

// The session with the screens around the results window stood in for: a hook runs when each would open.
class ResultsSession : public app::ExamSession
{
  public:
    // Called by showDesk and showLogin. Calling an empty std::function throws
    // std::bad_function_call, so init must set both hooks before any window can open a screen.
    std::function<void()> onDesk;
    std::function<void()> onLogin;

    // These overrides open nothing. They only run the hooks, which lets the exit tests count which
    // screen the results window asked for.
    void showDesk() override { onDesk(); }
    void showLogin() override { onLogin(); }
};

// init writes this page in GBK to Resource\page\zelt.htm, matching its charset meta. The web-pane
// tests look for its body text in the pane.
const QString localPage = QStringLiteral("<html><head><meta charset=\"gbk\"><title>说明</title></head>"
                                         "<body><h1>模拟软件使用说明</h1><p>这是本地网页。</p></body></html>");

} // namespace

class FrmGradeTest : public QObject
{
    Q_OBJECT

  private:
    // Rebuilt in init and dropped at the end of cleanup, after the dialog log it owns has been
    // checked.
    std::unique_ptr<TestEnv> env;
    // cleanup compares this with the number of message boxes shown. A case that expects a box
    // raises it, as buildAnswers does with 1.
    qsizetype expectedBoxes = 0;
    QString temp;
    std::unique_ptr<ResultsSession> session;
    // These counters are reset in init and read by the exit tests.
    int deskOpened = 0;
    int loginOpened = 0;
    // Set by the login hook to whether a frmGrade was still shown at that moment. Only exitToLogin
    // reads it.
    bool resultsVisibleAtLogin = true;

    /// The exam of the session: the results window shows it.
    startup::ExamState &state() const { return session->state(); }

    /// The session's graded paper, as a hand-in would leave it: the results window shows it.
    void setPaper(std::shared_ptr<grading::TcScoreClss> blank, std::shared_ptr<grading::TcScoreClss> modi,
                  std::shared_ptr<grading::TcScoreClss> prog)
    {
        grading::GradedPaper paper;
        // The order blank, modi, prog is the order of the grid rows and of the pages 1/3 to 3/3.
        paper.records = {std::move(blank), std::move(modi), std::move(prog)};
        session->setGradedPaper(paper);
    }

    /// True when neither the session nor any window holds a record of the graded paper any longer.
    bool paperReleased(const std::array<std::weak_ptr<grading::TcScoreClss>, 3> &records) const
    {
        const grading::GradedPaper &kept = session->gradedPaper();
        // Both halves must hold: the session cleared its own three records, and every weak pointer
        // taken earlier has expired, so no window still holds a shared_ptr to a record.
        return !kept.records[0] && !kept.records[1] && !kept.records[2] &&
               std::all_of(records.begin(), records.end(), [](const auto &r) { return r.expired(); });
    }

    // Weak pointers are used so that holding them does not keep the records alive. The exit tests
    // take them right after showResults, while the window still holds the paper.
    std::array<std::weak_ptr<grading::TcScoreClss>, 3> sessionRecords() const
    {
        const grading::GradedPaper &kept = session->gradedPaper();
        return {kept.records[0], kept.records[1], kept.records[2]};
    }

  private Q_SLOTS:
    // The look is applied once to the application before any window exists, so fonts and metrics
    // match the sizes and geometries the cases compare.
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        session = std::make_unique<ResultsSession>();
        expectedBoxes = 0;
        // Every connection check gets a default-constructed ConnectionState. The cases rely on
        // this giving the offline path, in which the web pane shows the local page.
        online::ModIsConnect::setConnectionProbe([] { return online::ModIsConnect::ConnectionState{}; });
        // Paths are written Windows-style with backslashes. TestEnv::host maps such a path to the
        // local file system wherever QFile or QDir touch it directly.
        state().ResFolder = env->appDir() + QStringLiteral("\\Resource");
        TestEnv::writeGbk(state().ResFolder + QStringLiteral("\\page\\zelt.htm"), localPage);
        // This number reappears in both window titles and in the MyNumberT file written on exit.
        state().PaperNO = 7;

        temp = env->appDir() + QStringLiteral("\\Resource\\TEMP");
        const QStringList sections{"blank", "modi", "prog"};
        // The programming section has two answer files, so buildAnswers expects four files in all.
        const QList<QStringList> answers{{"BLANK1.C"}, {"MODI1.C"}, {"PROG1.C", "IN.DAT"}};
        for (int i = 0; i < 3; ++i) {
            const QString folder = temp + QLatin1Char('\\') + sections[i];
            // tm.txt becomes the question text shown in RTxtBox1 and RichTM, and px.txt the
            // explanation shown in RichPX. The CRLF here comes out as a single newline in the
            // boxes.
            TestEnv::writeGbk(folder + "\\tm.txt", QStringLiteral("第%1题题面\r\n请阅读程序。").arg(i + 1));
            TestEnv::writeGbk(folder + "\\px.txt", QStringLiteral("第%1题评析").arg(i + 1));
            for (const QString &a : answers[i]) {
                // Each answer file's content names the file, so a copied file can be matched to
                // its source.
                TestEnv::writeGbk(folder + "\\da\\" + a, QStringLiteral("答案 %1\r\n").arg(a));
            }
        }
        state().BlankSet = questionSet(temp + "\\blank", answers[0]);
        state().ModiSet = questionSet(temp + "\\modi", answers[1]);
        state().ProgSet = questionSet(temp + "\\prog", answers[2]);
        // Going by the expectations below, the records score 20 of 30, 30 of 30 and 10 of 40, so
        // the total is 20 + 30 + 10 = 60. Record 1's second error is empty and adds nothing to
        // RTxtBox2. Only page 2 has no error text, so it shows an empty error box.
        setPaper(scoreRecord("1", 30, 20, {QStringLiteral("第1处填空错误"), ""}, {"  while (n >= 0)", "x"},
                             {"  while (n > 0)", "x"}, state().BlankSet),
                 scoreRecord("2", 30, 30, {"", ""}, {"a", "b"}, {"a", "b"}, state().ModiSet),
                 scoreRecord("3", 40, 10, {"", QStringLiteral("平均值不正确"), QStringLiteral("最大值不正确")},
                             {"", "avg=2", ""}, {"sum=15", "avg=3", "max=5"}, state().ProgSet));
        // This exam folder is where buildAnswers writes its answer folder and where exitToLogin
        // places a program to be copied.
        QDir().mkpath(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001")));

        deskOpened = loginOpened = 0;
        resultsVisibleAtLogin = true;
        session->onDesk = [this] { ++deskOpened; };
        session->onLogin = [this] {
            ++loginOpened;
            // value(0) yields nullptr when no frmGrade is shown. That tells whether the exit hid
            // the results window before asking for the login.
            review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
            resultsVisibleAtLogin = w != nullptr;
        };
    }

    void cleanup()
    {
        // Windows go first, so they release their records and finish any boxes before the session
        // and the probe are cleared.
        testsupport::deleteWindows<review::ui::frmGrade>();
        session.reset();
        online::ModIsConnect::setConnectionProbe(nullptr);
        // Every box the test did not expect fails it.
        QCOMPARE(env->dialogs().shown.size(), expectedBoxes);
        QVERIFY(env->dialogs().answers.empty());
        env.reset();
    }

    void opening()
    {
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        QVERIFY(w);
        // The paper number 7 set in init ends the title.
        QCOMPARE(w->windowTitle(), QStringLiteral("考试成绩(www.zelt.example) - 套题编号：7"));
        // Fixed size: 9480 x 7275 twips.
        QCOMPARE(w->size(), QSize(632, 485));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());

        auto *grid = testsupport::child<QTableWidget>(w, "MyFlex");
        QVERIFY(grid);
        // One header row plus one row per record, and one caption column plus three value columns.
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->columnCount(), 4);
        const QList<QStringList> expected{{"", "题号", "本题分值", "考生得分"},
                                          {"程序填空的分", "1", "30", "20"},
                                          {"程序修改的分", "2", "30", "30"},
                                          {"程序设计的分", "3", "40", "10"}};
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                QCOMPARE(grid->item(row, col)->text(), expected[row][col]);
            }
        }
        // The four column widths add up to 80 + 33 + 53 + 53 = 219 pixels inside the
        // 225-pixel-wide grid.
        QCOMPARE(grid->columnWidth(0), 80);
        QCOMPARE(grid->columnWidth(1), 33);
        QCOMPARE(grid->columnWidth(2), 53);
        QCOMPARE(grid->columnWidth(3), 53);
        QCOMPARE(grid->geometry(), QRect(400, 16, 225, 81));
        QCOMPARE(grid->font().family(), platform::ui::simSun(9).family());

        QCOMPARE(testsupport::controlText(w, "Frame2"), QStringLiteral("题号："));
        QCOMPARE(testsupport::controlText(w, "Frame3"), QStringLiteral("考试成绩："));
        QCOMPARE(testsupport::controlText(w, "Frame1"), QStringLiteral("试题信息："));
        QCOMPARE(testsupport::controlText(w, "Label1"), QStringLiteral("题面："));
        QCOMPARE(testsupport::controlText(w, "Label2"), QStringLiteral("错误信息："));
        QCOMPARE(testsupport::controlText(w, "Label4"), QStringLiteral("考试总分："));
        QCOMPARE(testsupport::controlText(w, "Label5"), QStringLiteral("本题总分："));
        QCOMPARE(testsupport::controlText(w, "Label6"), QStringLiteral("您本题得分："));
        for (const char *unit : {"Label10", "Label11", "Label12"}) {
            QCOMPARE(testsupport::controlText(w, unit), QStringLiteral("分"));
        }
        // Label7 is the paper total 60. Label8 and Label9 are page 1's full marks and score, 30
        // and 20. Label3 is the current page over the page count.
        QCOMPARE(testsupport::controlText(w, "Label7"), QStringLiteral("60"));
        QCOMPARE(testsupport::controlText(w, "Label8"), QStringLiteral("30"));
        QCOMPARE(testsupport::controlText(w, "Label9"), QStringLiteral("20"));
        QCOMPARE(testsupport::controlText(w, "Label3"), QStringLiteral("1/3"));
        QCOMPARE(testsupport::controlText(w, "cmdPre"), QStringLiteral("上一题"));
        QCOMPARE(testsupport::controlText(w, "cmdNext"), QStringLiteral("下一题"));
        QCOMPARE(testsupport::controlText(w, "cmdBuildResult"), QStringLiteral("生成答案"));
        QCOMPARE(testsupport::controlText(w, "cmdConstrue"), QStringLiteral("评  析"));
        QCOMPARE(testsupport::controlText(w, "cmdGoBack"), QStringLiteral("返  回"));
        QCOMPARE(testsupport::controlText(w, "cmdExit"), QStringLiteral("退  出"));
        QCOMPARE(testsupport::controlText(w, "CmdNews"), QStringLiteral("网站消息"));
        QCOMPARE(testsupport::controlText(w, "CmdKsErr"), QStringLiteral("错误信息"));
        // On the first page there is nothing before it, so only the next button works.
        QVERIFY(!testsupport::child<QPushButton>(w, "cmdPre")->isEnabled());
        QVERIFY(testsupport::child<QPushButton>(w, "cmdNext")->isEnabled());

        QCOMPARE(testsupport::controlText(w, "RTxtBox1"), QStringLiteral("第1题题面\n请阅读程序。"));
        // The record's candidate line carries two leading spaces and the label adds two more,
        // which gives four spaces after the colon. Only the first, non-empty error contributes
        // lines.
        QCOMPARE(testsupport::controlText(w, "RTxtBox2"),
                 QStringLiteral("第1处填空错误\n您做的答案是：    while (n >= 0)\n"
                                "正确的答案是：    while (n > 0)\n"));
        // Both boxes open read-only with all their text selected.
        QVERIFY(wholeTextSelected(testsupport::child<QTextEdit>(w, "RTxtBox1")));
        QVERIFY(wholeTextSelected(testsupport::child<QTextEdit>(w, "RTxtBox2")));
        // Monospace, so the example programs and outputs of the question keep their columns.
        QCOMPARE(testsupport::child<QTextEdit>(w, "RTxtBox1")->font().family(), platform::ui::monospaceFontFamily());

        // Positions inside the frames, in pixels of 15 twips.
        QCOMPARE(testsupport::child<QWidget>(w, "Frame1")->geometry(), QRect(12, 112, 613, 317));
        QCOMPARE(testsupport::child<QWidget>(w, "RTxtBox1")->geometry(), QRect(12, 36, 593, 129));
        QCOMPARE(testsupport::child<QWidget>(w, "RTxtBox2")->geometry(), QRect(12, 188, 593, 121));
        QCOMPARE(testsupport::child<QWidget>(w, "cmdExit")->geometry(), QRect(272, 8, 81, 25));
        QCOMPARE(testsupport::child<QWidget>(w, "Picture2")->geometry(), QRect(252, 436, 369, 41));
        QCOMPARE(testsupport::child<QWidget>(w, "cmdPre")->geometry(), QRect(20, 72, 65, 25));

        // Points were missed on page 1: the page with its errors shows, the web pane (the local page, offline) is one
        // click away and covers the question page then.
        auto *web = testsupport::child<online::ui::WebPane>(w, "WebBrowser1");
        // Page 1 has errors, so the error page shows first and the web pane starts hidden.
        QVERIFY(!web->isVisible());
        QVERIFY(testsupport::child<QTextEdit>(w, "RTxtBox2")->isVisible());
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdNews"), Qt::LeftButton);
        QVERIFY(web->isVisible());
        // The pane fills the question frame from its corner, so it covers both text boxes.
        QCOMPARE(web->geometry(), QRect(0, 0, 609, 321));
        QVERIFY(web->toPlainText().contains(QStringLiteral("模拟软件使用说明")));
        // Showing the web pane does not change the page.
        QCOMPARE(testsupport::controlText(w, "Label3"), QStringLiteral("1/3"));
    }

    void opensOnTheFirstMistakes_data()
    {
        QTest::addColumn<QList<bool>>("missed");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("webShown");
        // Each row gives the missed flag of pages 1 to 3. The window should open on the first
        // missed page, or on page 1 with the web pane when nothing was missed.
        QTest::newRow("missed on every page") << QList<bool>{true, true, true} << "1/3" << false;
        QTest::newRow("missed on page 2") << QList<bool>{false, true, false} << "2/3" << false;
        QTest::newRow("missed on page 3 only") << QList<bool>{false, false, true} << "3/3" << false;
        QTest::newRow("nothing missed") << QList<bool>{false, false, false} << "1/3" << true;
    }
    void opensOnTheFirstMistakes()
    {
        QFETCH(QList<bool>, missed);
        QFETCH(QString, page);
        QFETCH(bool, webShown);
        // An unmissed page gets an empty error text, which the window treats as nothing to show,
        // as page 2 does in init's paper.
        const auto error = [&missed](int i, const QString &text) { return missed[i] ? text : QString(); };
        setPaper(scoreRecord("1", 30, missed[0] ? 15 : 30, {error(0, QStringLiteral("第1处填空错误")), ""}, {"a", "b"},
                             {"a", "b"}, state().BlankSet),
                 scoreRecord("2", 30, missed[1] ? 15 : 30, {"", error(1, QStringLiteral("第2处修改错误"))}, {"a", "x"},
                             {"a", "b"}, state().ModiSet),
                 scoreRecord("3", 40, missed[2] ? 0 : 40, {error(2, QStringLiteral("结果不正确"))}, {"a"}, {"a"},
                             state().ProgSet));
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        QVERIFY(w);
        auto *web = testsupport::child<online::ui::WebPane>(w, "WebBrowser1");
        QCOMPARE(testsupport::controlText(w, "Label3"), page);
        QCOMPARE(web->isVisible(), webShown);
        // The error box is empty exactly on the clean-paper row, the same row that shows the web
        // pane.
        QCOMPARE(testsupport::controlText(w, "RTxtBox2").isEmpty(), webShown);
        // The page's first digit minus one gives the index. For example "2/3" gives 1, so both
        // buttons are enabled.
        const int index = page.left(1).toInt() - 1;
        QCOMPARE(testsupport::child<QPushButton>(w, "cmdPre")->isEnabled(), index > 0);
        QCOMPARE(testsupport::child<QPushButton>(w, "cmdNext")->isEnabled(), index < 2);
        // The web pane and the page stay one click apart either way.
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdNews"), Qt::LeftButton);
        QVERIFY(web->isVisible());
        // CmdKsErr brings the error page back over the pane.
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdKsErr"), Qt::LeftButton);
        QVERIFY(!web->isVisible());
    }

    void localPageNamesTheBuiltInEditor()
    {
        // The program's own local page (the build writes it in GBK), shown where the paper has no errors.
        const QByteArray source = TestEnv::readFile(QStringLiteral(ZELT_SOURCE_DIR "/resources/page/zelt.htm"));
        QVERIFY(!source.isEmpty());
        // The source file is decoded as UTF-8 and written in GBK over the page init wrote, so the
        // window reads it exactly as it reads its own page.
        TestEnv::writeGbk(state().ResFolder + QStringLiteral("\\page\\zelt.htm"), QString::fromUtf8(source));
        // All three records are at full marks with empty errors, so the window opens on the web
        // pane.
        setPaper(scoreRecord("1", 30, 30, {"", ""}, {"a", "b"}, {"a", "b"}, state().BlankSet),
                 scoreRecord("2", 30, 30, {"", ""}, {"a", "b"}, {"a", "b"}, state().ModiSet),
                 scoreRecord("3", 40, 40, {""}, {"a"}, {"a"}, state().ProgSet));
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        auto *web = testsupport::child<online::ui::WebPane>(w, "WebBrowser1");
        QVERIFY(web->isVisible());
        const QString text = web->toPlainText();
        // On failure, the first 200 characters of the pane are printed to show what loaded
        // instead.
        QVERIFY2(text.contains(QStringLiteral("使用说明")), qPrintable(text.left(200)));
        QVERIFY(text.contains(QStringLiteral("Turbo C")));
        QVERIFY(text.contains(QStringLiteral("内置编辑器")));
        QVERIFY(text.contains(QStringLiteral("F2")));
    }

    void paging()
    {
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QCOMPARE(testsupport::controlText(w, "Label3"), QStringLiteral("2/3"));
        QCOMPARE(testsupport::controlText(w, "Label8"), QStringLiteral("30"));
        QCOMPARE(testsupport::controlText(w, "Label9"), QStringLiteral("30"));
        QCOMPARE(testsupport::controlText(w, "RTxtBox1"), QStringLiteral("第2题题面\n请阅读程序。"));
        // Page 2's record has no error text, so the error box is empty.
        QCOMPARE(testsupport::controlText(w, "RTxtBox2"), QString());
        QVERIFY(testsupport::child<QPushButton>(w, "cmdPre")->isEnabled() &&
                testsupport::child<QPushButton>(w, "cmdNext")->isEnabled());

        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QCOMPARE(testsupport::controlText(w, "Label3"), QStringLiteral("3/3"));
        QCOMPARE(testsupport::controlText(w, "Label8"), QStringLiteral("40"));
        QCOMPARE(testsupport::controlText(w, "Label9"), QStringLiteral("10"));
        QCOMPARE(testsupport::controlText(w, "RTxtBox1"), QStringLiteral("第3题题面\n请阅读程序。"));
        // The design question: each missed group with the expected text beside the line the program wrote.
        QCOMPARE(
            testsupport::controlText(w, "RTxtBox2"),
            QStringLiteral("平均值不正确\n应写出的结果：  avg=「3」\n程序写出的是：  avg=「2」\n（第5个字符起不同）\n"
                           "最大值不正确\n应写出的结果：  max=5\n程序写出的是：  （结果文件中没有这一组）\n"));
        QVERIFY(wholeTextSelected(testsupport::child<QTextEdit>(w, "RTxtBox2")));
        QVERIFY(!testsupport::child<QPushButton>(w, "cmdNext")->isEnabled());
        QVERIFY(testsupport::child<QPushButton>(w, "cmdPre")->isEnabled());
        // The grid and the total do not change.
        QCOMPARE(testsupport::controlText(w, "Label7"), QStringLiteral("60"));
        // Row 1, column 3 is page 1's score, which is still 20 while page 3 is shown.
        QCOMPARE(testsupport::child<QTableWidget>(w, "MyFlex")->item(1, 3)->text(), QStringLiteral("20"));

        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdPre"), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdPre"), Qt::LeftButton);
        QCOMPARE(testsupport::controlText(w, "Label3"), QStringLiteral("1/3"));
        QVERIFY(!testsupport::child<QPushButton>(w, "cmdPre")->isEnabled());
    }

    void webPaneShowsAndHides()
    {
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        auto *web = testsupport::child<online::ui::WebPane>(w, "WebBrowser1");
        auto *page = testsupport::child<QTextEdit>(w, "RTxtBox2");
        // The pane loads its page once when the window opens.
        QCOMPARE(web->loads(), 1);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdKsErr"), Qt::LeftButton);
        QVERIFY(!web->isVisible());
        QVERIFY(page->isVisible());
        // CmdKsErr is not a toggle: a second click leaves the pane hidden, and CmdNews likewise
        // keeps it shown.
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdKsErr"), Qt::LeftButton);
        QVERIFY(!web->isVisible());
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdNews"), Qt::LeftButton);
        QVERIFY(web->isVisible());
        QTest::mouseClick(testsupport::child<QPushButton>(w, "CmdNews"), Qt::LeftButton);
        QVERIFY(web->isVisible());
        // The same page again, not loaded anew.
        QCOMPARE(web->loads(), 1);
        QVERIFY(web->toPlainText().contains(QStringLiteral("这是本地网页。")));
    }

    void missingLocalPage()
    {
        // The check on the removal also confirms that init really wrote the page.
        QVERIFY(QFile::remove(TestEnv::host(state().ResFolder + QStringLiteral("\\page\\zelt.htm"))));
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        QCOMPARE(testsupport::child<online::ui::WebPane>(w, "WebBrowser1")->toPlainText(),
                 QStringLiteral("网页暂时无法显示。"));
        // The missing page only changes the pane's text, and the rest of the window is still
        // filled in.
        QCOMPARE(testsupport::controlText(w, "Label7"), QStringLiteral("60"));
    }

    void explanationOfPage3()
    {
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton);

        QStringList seen;
        // The explanation window is modal, so the click below blocks in its event loop. A
        // zero-delay timer queued before the click runs inside that loop, reads the dialog and
        // closes it, and only then does the click return.
        QTimer::singleShot(0, this, [&seen] {
            auto *d = qobject_cast<review::ui::frmConstrue *>(QApplication::activeModalWidget());
            if (!d) {
                // With no modal dialog, a marker entry is recorded instead, so the comparison
                // below fails and shows why.
                seen << "no modal explanation window";
                return;
            }
            seen << d->windowTitle() << testsupport::controlText(d, "Label1") << testsupport::controlText(d, "RichTM")
                 << testsupport::controlText(d, "RichPX") << testsupport::controlText(d, "fraSubjectNo")
                 << testsupport::controlText(d, "fraTitle") << testsupport::controlText(d, "fraConstrue")
                 << testsupport::controlText(d, "cmdCancel");
            seen << QString::number(d->width()) + "x" + QString::number(d->height());
            seen << (testsupport::child<QPushButton>(d, "cmdPrevious")->isEnabled() ? "enabled" : "disabled");
            seen << (testsupport::child<QPushButton>(d, "cmdNext")->isEnabled() ? "enabled" : "disabled");
            seen << (wholeTextSelected(testsupport::child<QTextEdit>(d, "RichTM")) &&
                             wholeTextSelected(testsupport::child<QTextEdit>(d, "RichPX"))
                         ? "selected"
                         : "not selected");
            // Closing the dialog from inside the timer is what lets the blocked click return.
            QTest::mouseClick(testsupport::child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdConstrue"), Qt::LeftButton);
        // The dialog opens on question 3 of 3, so previous is enabled and next is disabled, and
        // both text boxes are fully selected.
        QCOMPARE(seen, (QStringList{"试题评析(www.zelt.example) - 套题编号：7", "考试内容:  程序设计",
                                    "第3题题面\n请阅读程序。", "第3题评析", "考题", "题面内容", "试题评析", "返  回",
                                    "636x471", "enabled", "disabled", "selected"}));
        // After cancel no modal window remains.
        QVERIFY(!QApplication::activeModalWidget());

        // Opened again from page 1, a fresh window explains question 1.
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdPre"), Qt::LeftButton);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdPre"), Qt::LeftButton);
        QString line;
        QTimer::singleShot(0, this, [&line] {
            if (auto *d = qobject_cast<review::ui::frmConstrue *>(QApplication::activeModalWidget())) {
                line = testsupport::controlText(d, "Label1") + "|" + testsupport::controlText(d, "RichPX");
                // Closing through close() instead of cmdCancel ends the dialog the same way.
                d->close();
            }
        });
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdConstrue"), Qt::LeftButton);
        QCOMPARE(line, QStringLiteral("考试内容:  程序填空|第1题评析"));
        // The results window is still shown after the dialog closes.
        QVERIFY(w->isVisible());
    }

    void explanationMovesBetweenQuestions()
    {
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdNext"), Qt::LeftButton); // page 2
        QStringList seen;
        QTimer::singleShot(0, this, [&seen] {
            auto *d = qobject_cast<review::ui::frmConstrue *>(QApplication::activeModalWidget());
            if (!d) {
                seen << "no modal explanation window";
                return;
            }
            auto *previous = testsupport::child<QPushButton>(d, "cmdPrevious");
            auto *next = testsupport::child<QPushButton>(d, "cmdNext");
            const auto look = [&] {
                // RichTM.left(3) keeps the first three characters, the question number, and
                // section(" - ", 1) keeps the title part after the separator.
                seen << testsupport::controlText(d, "Label1") + "|" + testsupport::controlText(d, "RichTM").left(3) +
                            "|" + testsupport::controlText(d, "RichPX") + "|" + (previous->isEnabled() ? "<" : "-") +
                            (next->isEnabled() ? ">" : "-") + "|" + d->windowTitle().section(QStringLiteral(" - "), 1) +
                            (wholeTextSelected(testsupport::child<QTextEdit>(d, "RichPX")) ? "" : "|not selected");
            };
            look();
            QTest::mouseClick(next, Qt::LeftButton);
            look();
            // The third look must match the second, since the disabled next button ignores the
            // click.
            QTest::mouseClick(next, Qt::LeftButton); // greyed out on the last question: nothing changes
            look();
            QTest::mouseClick(previous, Qt::LeftButton);
            // Two steps back from question 3 reach question 1, where previous is disabled and next
            // is enabled.
            QTest::mouseClick(previous, Qt::LeftButton);
            look();
            QTest::mouseClick(testsupport::child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdConstrue"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"考试内容:  程序修改|第2题|第2题评析|<>|套题编号：7",
                                    "考试内容:  程序设计|第3题|第3题评析|<-|套题编号：7",
                                    "考试内容:  程序设计|第3题|第3题评析|<-|套题编号：7",
                                    "考试内容:  程序填空|第1题|第1题评析|->|套题编号：7"}));
        // The results window stays on its page.
        QCOMPARE(testsupport::controlText(w, "Label3"), QStringLiteral("2/3"));
    }

    void explanationOfOneQuestion()
    {
        // Practice and the notebook explain one question: nothing to move to.
        review::ui::frmConstrue d(
            review::ConstrueView{4, QStringLiteral("3"), QStringLiteral("题面"), QStringLiteral("评析")});
        QCOMPARE(d.windowTitle(), review::ui::frmConstrue::designCaption() + QStringLiteral(" - 套题编号：4"));
        QCOMPARE(testsupport::controlText(&d, "Label1"), QStringLiteral("考试内容:  程序设计"));
        QCOMPARE(testsupport::controlText(&d, "RichPX"), QStringLiteral("评析"));
        QVERIFY(!testsupport::child<QPushButton>(&d, "cmdPrevious")->isEnabled());
        QVERIFY(!testsupport::child<QPushButton>(&d, "cmdNext")->isEnabled());
    }

    void buildAnswers()
    {
        session->showResults();
        review::ui::frmGrade *w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        // The answer is queued before the click, since the box would otherwise wait for one.
        // cleanup checks that the queue ended empty.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdBuildResult"), Qt::LeftButton);
        // This is set so that cleanup accepts the one box this case raises.
        expectedBoxes = 1;
        QCOMPARE(env->dialogs().shown.size(), 1);
        QCOMPARE(env->dialogs().shown[0].text,
                 QStringLiteral("试题答案存放在 C:\\WEXAM\\24010001\\参考答案 目录下\n本机文件夹：") +
                     TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001\\参考答案")));
        QCOMPARE(env->dialogs().shown[0].caption, QStringLiteral("信息提示"));
        QCOMPARE(env->dialogs().shown[0].buttons, platform::Dialogs::Buttons::Ok);
        const QDir folder(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001\\参考答案")));
        // Sorted by name, the four answer files from all three sections sit together in one
        // folder.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name), (QStringList{"BLANK1.C", "IN.DAT", "MODI1.C", "PROG1.C"}));
        QCOMPARE(TestEnv::readFile(folder.filePath("IN.DAT")),
                 platform::gbk::encode(QStringLiteral("答案 IN.DAT\r\n")));
        QVERIFY(w->isVisible());
    }

    void goBack_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("after");
        // With time left the clock keeps its value. At zero the window starts a new clock, and the
        // reader then shows 01:00:00.
        QTest::newRow("time left: the countdown goes on") << "00:45:10"
                                                          << "00:45:10";
        QTest::newRow("time out: a fresh clock") << "00:00:00"
                                                 << "01:00:00";
    }

    void goBack()
    {
        QFETCH(QString, time);
        QFETCH(QString, after);
        auto clock = std::make_shared<startup::SetTime>();
        // The reader is fed from the clock so that TimeStr starts at the row's time.
        clock->SetReloadTime(time);
        state().ExamClock = clock;
        state().ClockReader = std::make_shared<startup::GetTime>();
        state().ClockReader->WriteTime(clock);
        session->showResults();
        const auto records = sessionRecords();
        // QPointer becomes null once the window is destroyed. After flushDeletes it must be null,
        // which proves the window was destroyed and not just hidden.
        QPointer<review::ui::frmGrade> w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdGoBack"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!w);
        QCOMPARE(deskOpened, 1);
        QCOMPARE(loginOpened, 0);
        QCOMPARE(state().ClockReader->TimeStr(), after);
        // The session keeps the same clock object exactly when the time was unchanged, and it
        // holds a new object after a time-out.
        QCOMPARE(state().ExamClock == clock, time == after);
        QVERIFY(paperReleased(records));
        // Going back saves nothing.
        QVERIFY(!QFileInfo::exists(env->appDir() + "/MyTestTime"));
        // Going back to the desk leaves the saved-state flag false.
        QVERIFY(!state().StateSaved);
    }

    void exitToLogin_data()
    {
        // The case covers two ways to leave: the exit button and closing the window itself.
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("退  出") << false;
        QTest::newRow("close box") << true;
    }

    void exitToLogin()
    {
        QFETCH(bool, closeBox);
        // A program in the exam folder, which leaving must copy into Reload.
        TestEnv::writeGbk(QStringLiteral("C:\\WEXAM\\24010001\\BLANK1.C"), QStringLiteral("考生的程序"));
        auto clock = std::make_shared<startup::SetTime>();
        clock->SetReloadTime(QStringLiteral("00:30:00"));
        state().ExamClock = clock;
        state().ClockReader = std::make_shared<startup::GetTime>();
        state().ClockReader->WriteTime(clock);
        state().StateSaved = true; // the results window saves all the same
        session->showResults();
        const auto records = sessionRecords();
        QPointer<review::ui::frmGrade> w = testsupport::shownWindows<review::ui::frmGrade>().value(0);
        if (closeBox) {
            // close() goes through the window's close event, and that must lead to the same exit
            // as the button.
            w->close();
        } else {
            QTest::mouseClick(testsupport::child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
        }
        flushDeletes();
        QVERIFY(!w);
        QCOMPARE(loginOpened, 1);
        QCOMPARE(deskOpened, 0);
        if (!closeBox) {
            QVERIFY(!resultsVisibleAtLogin); // Exit hides the results window before the login shows
        }
        // MyTestTime holds the remaining time in quotes followed by CRLF, and MyNumberT holds the
        // paper number 7.
        QCOMPARE(TestEnv::readFile(env->appDir() + "/MyTestTime"), QByteArray("\"00:30:00\"\r\n"));
        QCOMPARE(TestEnv::readFile(env->appDir() + "/MyNumberT"), QByteArray("7\r\n"));
        // The copy in Reload keeps the program's GBK bytes.
        QCOMPARE(TestEnv::readFile(env->appDir() + "/Reload/BLANK1.C"),
                 platform::gbk::encode(QStringLiteral("考生的程序")));
        QVERIFY(paperReleased(records));
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in order. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(FrmGradeTest)
#include "tst_frmgrade.moc"
