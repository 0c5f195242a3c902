/*
 * Qt Test suite that drives the exam desk's main question window and its floating timer bar the
 * way a candidate would, and checks windows, texts, files and the hand-in flow. Each test gets a
 * fresh TestEnv and DeskSession from init, and cleanup tears them down again. Dialogs are
 * scripted: a test queues answers in the order the boxes will appear, acts, then compares the
 * recorded boxes, and whileShown lets it act while a box is still open. Most tests start with
 * open(), which stops the bar's real timer so that the clock moves only when a test calls
 * tmrTest_Timer itself.
 */
#include "TestEnv.h"
#include "Windows.h"

#include "../desk/DeskFixture.h"

#include "app/ExamSession.h"
#include "desk/Site.h"
#include "desk/widgets/ExamDesk.h"
#include "desk/widgets/FrmAlert.h"
#include "desk/widgets/FrmDes.h"
#include "desk/widgets/HelpViewer.h"
#include "desk/widgets/frmAbout.h"
#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"
#include "grading/TcScoreClss.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/QtDialogs.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

using namespace zelt;
using namespace zelt::desk::ui;

using testsupport::flushDeletes;

namespace
{

// The tests compare recorded box texts with these strings character for character, so any change
// to the desk's wording has to be made here too.
const QString kScoreQuestion = QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)");
const QString kConfirm1 = QStringLiteral("交卷前请保存相关文件，否则没有成绩！");
const QString kConfirm2 = QStringLiteral("确认要交卷吗？若要交卷，则考生不能再次进入！");
const QString kTimeUp = QStringLiteral("考试时间已到!");

// Lists the recorded texts in the order the boxes appeared, so one comparison checks which boxes
// came, how often, and in what order.
QStringList shownTexts(const platform::ScriptedDialogs &d)
{
    QStringList texts;
    for (const auto &s : d.shown) {
        texts << s.text;
    }
    return texts;
}

// Windows of ours that keep the program running.
QList<QWidget *> openWindows()
{
    // A window counts only if it is visible, quits the program when closed, and is not transient
    // for another window. Attached dialogs therefore drop out, and an empty list means nothing is
    // left to keep the event loop alive.
    QList<QWidget *> open;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose) && !w->windowHandle()->transientParent()) {
            open << w;
        }
    }
    return open;
}

// The mouse moving over w without a button pressed.
void hover(QWidget *w, const QPoint &pos)
{
    // sendEvent delivers the move synchronously, so the widget's hover handling has already run
    // when the next check reads the label colour.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Receives the links that the desktop's browser would open.
class LinkCatcher : public QObject
{
    Q_OBJECT
  public:
    // Links in the order they were opened. QDesktopServices calls the slot by the name "open", so
    // it must stay a slot that takes a const QUrl &.
    QList<QUrl> urls;
  public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// The session with the results window stood in for: it counts how often the results would open.
class DeskSession : public app::ExamSession
{
  public:
    // Incremented once per showResults call. Tests read it to tell whether a graded hand-in
    // reached the results step.
    int resultsOpened = 0;
    void showResults() override { ++resultsOpened; }
};

// Each test function is run with its own environment, session and desk, created in init and
// destroyed in cleanup.
class DeskTest : public QObject
{
    Q_OBJECT

  private:
    // Replaced before every test and reset afterwards, so files, dialogs and state written by one
    // test never reach the next.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<DeskSession> session;
    /// The exam of the session under test.
    zelt::startup::ExamState &state() const { return session->state(); }
    std::unique_ptr<desk::ui::ExamDesk> deskWithoutResults; ///< a desk whose graded hand-in leads to no results window

    // The scripted dialogs of the current environment: its answer queue and its record of shown
    // boxes.
    platform::ScriptedDialogs &dlg() { return env->dialogs(); }

    // When a test has built deskWithoutResults, every helper below acts on that desk. Otherwise
    // they act on the session's own desk, so the choice has to be made before open().
    desk::ui::ExamDesk &desk() const { return deskWithoutResults ? *deskWithoutResults : session->desk(); }
    // These return null once the desk has closed its windows, which is how the tests detect the
    // end of a hand-in.
    desk::ui::frmMain *deskMain() const { return desk().main(); }
    desk::ui::frmSuspend *deskBar() const { return desk().bar(); }
    void openDesk() { desk().open(); }

    // Opens the desk on the fixture paper with the clock at time; the real timer is stopped so that only the
    // test's own ticks count.
    void open(const QString &time = QString())
    {
        // The paper goes into the set folder under the test root, and the clock starts from time.
        deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"), time);
        openDesk();
        QVERIFY(deskMain() && deskBar());
        // Checks that opening the desk started the timer before stopping it, so a desk that never
        // starts its clock still fails.
        QVERIFY(deskBar()->tmrTest->isActive());
        deskBar()->tmrTest->stop();
        // Panel clicks use panel geometry, so the bar has to be mapped on screen before any test
        // clicks it.
        QVERIFY(QTest::qWaitForWindowExposed(deskBar()));
    }

    void clickPanel(int index)
    {
        // Clicks the centre of one status panel. As the tests below show, panel 0 hides or shows
        // the main window, 3 starts the hand-in, and 1 and 2 do nothing.
        QTest::mouseClick(deskBar()->StatusBar, Qt::LeftButton, {}, deskBar()->StatusBar->panelRect(index).center());
    }

    QString panel(int index) const { return deskBar()->StatusBar->panelText(index); }

    // The status file that a graded hand-in writes into the result folder, turned into a host
    // path. Creating a directory at this path makes that write fail.
    QString statusHost() const { return TestEnv::host(state().ResFolder + QStringLiteral("\\ZELT_2TC.ini")); }

    QAction *action(const char *name) const { return deskMain()->findChild<QAction *>(QLatin1String(name)); }

  private Q_SLOTS:
    // The look is applied once for the whole run; the pixel sizes checked below depend on it.
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        // A fresh environment for this test; the session created next uses it.
        env = std::make_unique<TestEnv>();
        session = std::make_unique<DeskSession>();
        // The desk on its own: the code editor and its check before the hand-in have tests of their own.
        session->desk().setEditorSupport({});
    }

    void cleanup()
    {
        // Open windows are ended first. The results-less desk goes before the session because it
        // was built from the session's desk service.
        testsupport::endWindowTest(*env);
        deskWithoutResults.reset();
        session.reset();
        env.reset();
    }

    void mainWindowLayout()
    {
        // The fixture paper is set 3, hence the suffix in the title. Equal minimum and maximum
        // sizes make the window fixed-size, and it offers only a close button.
        open();
        desk::ui::frmMain *m = deskMain();
        QCOMPARE(m->windowTitle(), QStringLiteral("ZELT全真模拟软件（二级C）（ZELT考试网） - 第3套"));
        QCOMPARE(m->minimumSize(), m->maximumSize());
        QCOMPARE(m->centralWidget()->size(), QSize(697, 466));
        QVERIFY(!(m->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(m->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(m->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(m->Label1->text(), QStringLiteral("考生文件夹"));
        QCOMPARE(m->Label2->text(), QStringLiteral("C:\\WEXAM\\24010001"));
        QCOMPARE(m->CmdPblank->text(), QStringLiteral("程序填空"));
        QCOMPARE(m->CmdPmodi->text(), QStringLiteral("程序修改"));
        QCOMPARE(m->CmdPdesi->text(), QStringLiteral("程序设计"));
        for (const char *frame : {"FrameURL", "FrameItem", "Frame1"}) {
            QVERIFY2(m->findChild<QFrame *>(QLatin1String(frame)), frame);
        }

        const QList<QAction *> menus = m->menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("考试项目(&T)"));
        QCOMPARE(menus[0]->menu()->objectName(), QStringLiteral("mnuTestItem"));
        QCOMPARE(menus[1]->text(), QStringLiteral("帮助(&H)"));
        QCOMPARE(menus[1]->menu()->objectName(), QStringLiteral("mnuHelp"));
        // Turns a menu into "objectName=text" entries, with "-" for separators, so one comparison
        // covers the order, the names and the labels.
        const auto entries = [](QMenu *menu) {
            QStringList list;
            const QList<QAction *> actions = menu->actions();
            for (const QAction *a : actions) {
                list << a->objectName() + QLatin1Char('=') + (a->isSeparator() ? QStringLiteral("-") : a->text());
            }
            return list;
        };
        QCOMPARE(entries(m->mnuTestItem),
                 (QStringList{"mnuStartKsFolder=进入考生文件夹", "mnuOpenFolder=打开考生文件夹", "mnuEditCode=编辑代码",
                              "mnukong=-", "mnuSetPath=设置TC路径"}));
        QCOMPARE(entries(m->mnuHelp),
                 (QStringList{"mnuSysHelp=系统帮助 ...", "mnuCon=考试大纲 ...", "mnuBar=-", "mnuAbout=关于"}));

        // Right after opening: the blank question, all of it selected, read-only.
        const QString blank = deskfixture::questionText(QStringLiteral("blank"));
        // Right after opening, the selection runs from 0 to the full text length and the caret
        // sits at 0.
        QCOMPARE(m->RichTxtNotes->toPlainText(), blank);
        const QTextCursor c = m->RichTxtNotes->textCursor();
        QCOMPARE(c.selectionStart(), 0);
        QCOMPARE(c.selectionEnd(), blank.size());
        QVERIFY(m->RichTxtNotes->isReadOnly());
        // The caret stays at the start, so a long text is shown from its first line.
        QCOMPARE(c.position(), 0);
        QCOMPARE(m->RichTxtNotes->verticalScrollBar()->value(), 0);
    }

    // After switching questions the new text is shown with no selection, including when switching
    // back to the blank question.
    void questionButtons()
    {
        open();
        desk::ui::frmMain *m = deskMain();
        QTest::mouseClick(m->CmdPmodi, Qt::LeftButton);
        QCOMPARE(m->RichTxtNotes->toPlainText(), deskfixture::questionText(QStringLiteral("modi")));
        QVERIFY(!m->RichTxtNotes->textCursor().hasSelection());
        QTest::mouseClick(m->CmdPdesi, Qt::LeftButton);
        QCOMPARE(m->RichTxtNotes->toPlainText(), deskfixture::questionText(QStringLiteral("prog")));
        QTest::mouseClick(m->CmdPblank, Qt::LeftButton);
        QCOMPARE(m->RichTxtNotes->toPlainText(), deskfixture::questionText(QStringLiteral("blank")));
        QVERIFY(!m->RichTxtNotes->textCursor().hasSelection());
    }

    // Each question's edit button asks for that question's program; the menu entry (F2) for the question shown.
    void editCodeRequests()
    {
        open();
        desk::ui::frmMain *m = deskMain();
        // Each emission carries the question index; the order of the calls below gives blank 0,
        // modi 1 and prog 2.
        QSignalSpy asked(m, &desk::ui::frmMain::editCodeRequested);
        QTest::mouseClick(m->CmdEditDesi, Qt::LeftButton);
        QTest::mouseClick(m->CmdEditBlank, Qt::LeftButton);
        QTest::mouseClick(m->CmdEditModi, Qt::LeftButton);
        m->mnuEditCode->trigger();
        QTest::mouseClick(m->CmdPdesi, Qt::LeftButton);
        m->mnuEditCode->trigger();
        QCOMPARE(m->mnuEditCode->shortcut(), QKeySequence(Qt::Key_F2));
        QList<int> questions;
        for (const QList<QVariant> &call : asked) {
            questions << call.first().toInt();
        }
        // In order: design 2, blank 0, modi 1, the menu with the blank question still shown 0,
        // then the menu after switching to design 2.
        QCOMPARE(questions, (QList<int>{2, 0, 1, 0, 2}));
        // The question text did not change by asking for the editor.
        QCOMPARE(m->RichTxtNotes->toPlainText(), deskfixture::questionText(QStringLiteral("prog")));
    }

    // The question file is deleted after opening, so the desk has to read it on each click rather
    // than keep it from opening.
    void missingQuestionTextLeavesThePaneEmpty()
    {
        open();
        // Only the modi question's text goes missing; clicking it must leave the pane empty
        // without closing the bar.
        QFile::remove(env->root() + QStringLiteral("/set/modi/tm.txt"));
        QTest::mouseClick(deskMain()->CmdPmodi, Qt::LeftButton);
        QCOMPARE(deskMain()->RichTxtNotes->toPlainText(), QString());
        QVERIFY(deskBar()->isVisible());
    }

    // The bar is a 527 by 23 frameless, always-on-top tool window, centred at the top of the
    // available screen area.
    void barLayout()
    {
        open();
        desk::ui::frmSuspend *b = deskBar();
        QCOMPARE(b->size(), QSize(527, 23));
        const Qt::WindowFlags f = b->windowFlags();
        QCOMPARE(f & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(f & Qt::WindowStaysOnTopHint);
        QVERIFY(f & Qt::FramelessWindowHint);
        // Opacity 150 out of 255, which is about 0.588; the check allows 0.01 for rounding.
        QVERIFY(qAbs(b->windowOpacity() - 150.0 / 255.0) < 0.01);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // For example, on a screen 1920 pixels wide, x is (1920 - 527) / 2 = 696.
        QCOMPARE(b->pos(), QPoint(screen.left() + (screen.width() - 527) / 2, screen.top()));
        desk::ui::PanelBar *s = b->StatusBar;
        QCOMPARE(s->panelCount(), 4);
        const QStringList texts{"隐藏窗口", "2401000123 张三", "", "交卷"};
        const QStringList tips{"点击切换窗口", "", "", "点击交卷"};
        // The panels add up to 112 + 213 + 120 + 80 = 525 pixels, inside the bar's 527.
        const QList<int> widths{112, 213, 120, 80};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(s->panelText(i), texts[i]);
            QCOMPARE(s->panelToolTip(i), tips[i]);
            QCOMPARE(s->panelRect(i).width(), widths[i]);
        }
        QCOMPARE(b->richTxtTime->text(), QStringLiteral("01:00:00"));
        QVERIFY(s->panelRect(2).contains(b->richTxtTime->geometry()));
        QCOMPARE(b->tmrTest->interval(), 1000);
        // One manual tick takes the clock from 01:00:00 to 00:59:59.
        b->tmrTest_Timer();
        QCOMPARE(b->richTxtTime->text(), QStringLiteral("00:59:59"));
    }

    void warningAt300()
    {
        // Starting at 00:05:01, one tick reaches 00:05:00, which is 300 seconds left, and that
        // brings up the warning.
        open(QStringLiteral("00:05:01"));
        desk::ui::frmSuspend *b = deskBar();
        QVERIFY(!b->alert());
        b->tmrTest_Timer();
        QCOMPARE(b->richTxtTime->text(), QStringLiteral("00:05:00"));
        // The warning is the desk's own window, not a scripted dialog, so dlg() records nothing
        // for it.
        desk::ui::FrmAlert *a = b->alert();
        QVERIFY(a);
        QVERIFY(a->isVisible());
        QCOMPARE(a->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), a);
        QVERIFY(a->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(a->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(a->windowTitle(), QStringLiteral("信息提示（ZELT考试网）"));
        QCOMPARE(a->Text1->text(), QStringLiteral("系统还剩余5分钟，请考生注意存盘以免影响考试成绩！"));
        QCOMPARE(a->cmdExit->text(), QStringLiteral("确  定"));
        // Wide enough for the sentence on one line, never narrower than its designed 418 pixels.
        QCOMPARE(a->height(), 102);
        QVERIFY(a->width() >= 418);
        QVERIFY(a->Text1->width() >= a->Text1->fontMetrics().horizontalAdvance(a->Text1->text()));
        QVERIFY(a->rect().contains(a->Text1->geometry()) && a->rect().contains(a->cmdExit->geometry()));
        // Escape does not dismiss it; the button does.
        QTest::keyClick(a, Qt::Key_Escape);
        QVERIFY(a->isVisible());
        QTest::mouseClick(a->cmdExit, Qt::LeftButton);
        flushDeletes();
        // flushDeletes processes deferred deletes, after which the bar no longer holds the closed
        // warning.
        QVERIFY(!b->alert());
        b->tmrTest_Timer();
        QCOMPARE(b->richTxtTime->text(), QStringLiteral("00:04:59"));
        // A tick to 00:04:59 does not bring the warning back.
        QVERIFY(!b->alert());
        QVERIFY(dlg().shown.isEmpty());
    }

    // The answer is kept as an int in the data table and cast back to the enum in the test.
    void timeUp_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("withResults");
        QTest::newRow("score, results window") << int(platform::Dialogs::Answer::Yes) << true;
        QTest::newRow("score, no results window") << int(platform::Dialogs::Answer::Yes) << false;
        QTest::newRow("no score") << int(platform::Dialogs::Answer::No) << true;
    }

    // Starting at 00:00:01, one tick reaches zero. The time-up box is answered Ok, then the score
    // question gets the row's answer.
    void timeUp()
    {
        QFETCH(int, answer);
        QFETCH(bool, withResults);
        if (!withResults) {
            // A desk built from the session's service alone, for the row where a graded hand-in
            // has no results window to open.
            deskWithoutResults = std::make_unique<desk::ui::ExamDesk>(session->deskService());
        }
        open(QStringLiteral("00:00:01"));
        desk::ui::frmSuspend *b = deskBar();
        // The timer is started again so the test can check that time-up stops it.
        b->tmrTest->start();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer(answer));
        QStringList expected{kTimeUp, kScoreQuestion};
        // Only with Yes and no results window does a third box follow, the results-unavailable
        // text, and it is answered Ok as well.
        if (answer == int(platform::Dialogs::Answer::Yes) && !withResults) {
            dlg().queueAnswer(platform::Dialogs::Answer::Ok);
            expected << desk::ui::frmSuspend::resultsUnavailableText();
        }
        b->tmrTest_Timer();
        QCOMPARE(shownTexts(dlg()), expected);
        QCOMPARE(dlg().shown[0].caption, QStringLiteral("信息提示"));
        QCOMPARE(dlg().shown[0].buttons, platform::Dialogs::Buttons::Ok);
        QCOMPARE(b->richTxtTime->text(), QStringLiteral("00:00:00"));
        QVERIFY(!b->tmrTest->isActive());
        flushDeletes();
        QVERIFY(!deskMain());
        QVERIFY(!deskBar());
        // With Yes, the status file records 00:00:00 and paper 3, and the graded paper is
        // complete; record 2 has a full score of 40.
        if (answer == int(platform::Dialogs::Answer::Yes)) {
            QCOMPARE(session->resultsOpened, withResults ? 1 : 0);
            QCOMPARE(TestEnv::readFile(statusHost()), QByteArray("[status]\r\ntime=00:00:00/\r\nTestNO=3/\r\n"));
            QVERIFY(session->gradedPaper().complete());
            QCOMPARE(session->gradedPaper().records[2]->PrsFullScore(), qint16(40));
        } else {
            QCOMPARE(session->resultsOpened, 0);
            // With No there is no grading, and the examinee folder is removed.
            QVERIFY(!startup::NameExists(platform::fixed::examineeFolder()));
        }
    }

    void timeUpClosesTheWarning()
    {
        open(QStringLiteral("00:05:01"));
        desk::ui::frmSuspend *b = deskBar();
        b->tmrTest_Timer();
        // A QPointer, so that deleting the warning sets it to null instead of leaving it dangling.
        QPointer<desk::ui::FrmAlert> a = b->alert();
        QVERIFY(a && a->isVisible());
        // Moving the clock to 00:00:01 lets the next tick reach time-up while the warning is still
        // open.
        state().ExamClock->SetReloadTime(QStringLiteral("00:00:01"));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Yes);
        b->tmrTest_Timer();
        flushDeletes();
        QVERIFY(!a);
        QCOMPARE(session->resultsOpened, 1);
    }

    void cancelOnEitherConfirmation_data()
    {
        // The answers for the two confirmations: cancel at the first, or Ok and then cancel at the
        // second.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("mainHidden");
        const int ok = int(platform::Dialogs::Answer::Ok);
        const int cancel = int(platform::Dialogs::Answer::Cancel);
        QTest::newRow("first, main shown") << QList<int>{cancel} << false;
        QTest::newRow("second, main shown") << QList<int>{ok, cancel} << false;
        QTest::newRow("first, main hidden") << QList<int>{cancel} << true;
        QTest::newRow("second, main hidden") << QList<int>{ok, cancel} << true;
    }

    // Cancelling at either confirmation has to leave everything as it was: clock running, no
    // hand-in flag, main window visibility and panel label unchanged, examinee folder kept, no
    // status file.
    void cancelOnEitherConfirmation()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, mainHidden);
        open();
        desk::ui::frmSuspend *b = deskBar();
        b->tmrTest->start();
        if (mainHidden) {
            clickPanel(0);
        }
        for (const int a : answers) {
            dlg().queueAnswer(platform::Dialogs::Answer(a));
        }
        clickPanel(3);
        // mid keeps as many confirmation texts as answers were queued. For example, {cancel}
        // expects only the first confirmation.
        QCOMPARE(shownTexts(dlg()), (QStringList{kConfirm1, kConfirm2}.mid(0, answers.size())));
        for (const auto &box : dlg().shown) {
            QCOMPARE(box.caption, QStringLiteral("信息提示"));
            QCOMPARE(box.buttons, platform::Dialogs::Buttons::OkCancel);
            QCOMPARE(box.icon, platform::Dialogs::Icon::Question);
        }
        QVERIFY(b->tmrTest->isActive());
        QVERIFY(!b->handingIn());
        QVERIFY(deskMain());
        QCOMPARE(deskMain()->isVisible(), !mainHidden);
        QCOMPARE(panel(0), mainHidden ? QStringLiteral("显示窗口") : QStringLiteral("隐藏窗口"));
        QVERIFY(startup::NameExists(platform::fixed::examineeFolder()));
        QVERIFY(!QFileInfo::exists(statusHost()));
        b->tmrTest_Timer();
        // The clock still counts after a cancelled hand-in: 01:00:00 goes to 00:59:59.
        QCOMPARE(b->richTxtTime->text(), QStringLiteral("00:59:59"));
    }

    // The clock runs out while a box of the desk is open (its handler is still on the stack): the box is closed
    // first, then "考试时间已到!" and the hand-in come once, and nothing is deleted under a running handler.
    void timeUpWithABoxOpen_data()
    {
        // openBox is matched against a box's text or its caption. answersBefore are the answers
        // for the boxes that come before it, and trigger selects the action that opens it.
        QTest::addColumn<QString>("openBox");
        QTest::addColumn<QList<int>>("answersBefore");
        QTest::addColumn<QString>("trigger");
        const int ok = int(platform::Dialogs::Answer::Ok);
        QTest::newRow("first confirmation") << kConfirm1 << QList<int>{} << QStringLiteral("handIn");
        QTest::newRow("second confirmation") << kConfirm2 << QList<int>{ok} << QStringLiteral("handIn");
        QTest::newRow("Turbo C folder") << QStringLiteral("Path设置") << QList<int>{} << QStringLiteral("setPath");
        QTest::newRow("no DOS box") << QStringLiteral("无法打开DOS窗口：未找到DOSBox，也未找到终端程序。")
                                    << QList<int>{} << QStringLiteral("dosBox");
    }

    // The clock starts at 00:00:03, so the three ticks made while the box is open reach zero.
    void timeUpWithABoxOpen()
    {
        QFETCH(QString, openBox);
        QFETCH(QList<int>, answersBefore);
        QFETCH(QString, trigger);
        open(QStringLiteral("00:00:03"));
        // A known PATH line in the Turbo C batch file; the last check shows that the interrupted
        // path setting left it unchanged.
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\pdos.bat"), "@echo off\r\nPATH %PATH%;C:\\TC\r\n");
        QPointer<desk::ui::frmSuspend> b = deskBar();
        QPointer<desk::ui::frmMain> m = deskMain();
        b->tmrTest->start();
        int ticked = 0;
        // Runs for each box as it is shown. The ticked == 0 test makes the three ticks happen
        // once, at the first appearance of the target box.
        dlg().whileShown = [&](const platform::ScriptedDialogs::Shown &box) {
            if ((box.text == openBox || box.caption == openBox) && ticked == 0) {
                for (; ticked < 3; ++ticked) {
                    b->tmrTest_Timer(); // the clock goes on while the box waits for the candidate
                }
            }
        };
        for (const int a : answersBefore) {
            dlg().queueAnswer(platform::Dialogs::Answer(a));
        }
        // Answers for the boxes that follow the interrupted one: Ok for time-up, then Yes for the
        // score.
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);  // 考试时间已到!
        dlg().queueAnswer(platform::Dialogs::Answer::Yes); // the score
        const QByteArray oldPath = qgetenv("PATH");
        if (trigger == QLatin1String("handIn")) {
            clickPanel(3);
        } else if (trigger == QLatin1String("setPath")) {
            m->mnuSetPath->trigger();
        } else {
            // PATH points at an empty folder so that no DOSBox or terminal can be found and the
            // error box appears; it is restored right after.
            qputenv("PATH", QFile::encodeName(env->root() + QStringLiteral("/nothing")));
            m->mnuStartKsFolder->trigger();
            qputenv("PATH", oldPath);
        }
        QCOMPARE(ticked, 3);
        // The box's handler has returned; the hand-in follows from the event loop.
        QTRY_VERIFY(session->resultsOpened == 1);
        dlg().whileShown = nullptr;
        flushDeletes();
        QVERIFY(!b);
        QVERIFY(!m);
        const QStringList texts = shownTexts(dlg());
        QCOMPARE(texts.count(kTimeUp), 1);
        QCOMPARE(texts.count(kScoreQuestion), 1);
        // Index of the interrupted box in the record. The next check requires time-up to come
        // right after it; for example, the first confirmation at 0 means time-up at 1.
        const qsizetype opened = std::find_if(dlg().shown.cbegin(), dlg().shown.cend(),
                                              [&](const platform::ScriptedDialogs::Shown &box) {
                                                  return box.text == openBox || box.caption == openBox;
                                              }) -
                                 dlg().shown.cbegin();
        QCOMPARE(opened + 1, texts.indexOf(kTimeUp)); // nothing asked in between
        QCOMPARE(texts.constLast(), kScoreQuestion);
        QCOMPARE(TestEnv::readFile(statusHost()), QByteArray("[status]\r\ntime=00:00:00/\r\nTestNO=3/\r\n"));
        // The dialogs' interrupted state must be cleared once the hand-in has finished.
        QVERIFY(!platform::dialogs().interrupted());
        // The Turbo C setting the box would have changed stays as it was.
        QVERIFY(TestEnv::readFile(QStringLiteral("C:\\vomp\\pdos.bat")).contains("PATH %PATH%;C:\\TC\r\n"));
    }

    // A second hand-in request while one runs (time-up during the score question) does nothing.
    void oneHandInAtATime()
    {
        // At 00:00:02 the tick made during the score question reaches only 00:00:01, so the only
        // second request is the direct HandIn call.
        open(QStringLiteral("00:00:02"));
        QPointer<desk::ui::frmSuspend> b = deskBar();
        int handIns = 0;
        dlg().whileShown = [&](const platform::ScriptedDialogs::Shown &box) {
            // handIns guards against re-entry, so only the first score question makes the nested
            // request.
            if (box.text == kScoreQuestion && ++handIns == 1) {
                b->HandIn(); // a second request from inside the first
                b->tmrTest_Timer();
            }
        };
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Yes);
        clickPanel(3);
        dlg().whileShown = nullptr;
        flushDeletes();
        // Three boxes only: the nested HandIn added no second round of boxes, and results opened
        // once.
        QCOMPARE(shownTexts(dlg()), (QStringList{kConfirm1, kConfirm2, kScoreQuestion}));
        QCOMPARE(session->resultsOpened, 1);
        QVERIFY(!b);
    }

    void hideAndShowByPanel()
    {
        open();
        QVERIFY(deskMain()->isVisible());
        // Panel 0 toggles the main window, and its label switches between the hide and show texts.
        clickPanel(0);
        QVERIFY(!deskMain()->isVisible());
        QCOMPARE(panel(0), QStringLiteral("显示窗口"));
        clickPanel(0);
        QVERIFY(deskMain()->isVisible());
        QCOMPARE(panel(0), QStringLiteral("隐藏窗口"));
        QVERIFY(dlg().shown.isEmpty());
    }

    void closeBoxHides()
    {
        open();
        QPointer<desk::ui::frmMain> m = deskMain();
        QTest::mouseClick(m->CmdPmodi, Qt::LeftButton);
        // close() returns false because the close is refused. The window only hides and survives
        // flushDeletes.
        QVERIFY(!m->close());
        flushDeletes();
        QVERIFY(m);
        QVERIFY(!m->isVisible());
        QCOMPARE(panel(0), QStringLiteral("显示窗口"));
        QVERIFY(deskBar()->isVisible());
        clickPanel(0);
        QVERIFY(m->isVisible());
        QCOMPARE(panel(0), QStringLiteral("隐藏窗口"));
        // The window kept its content while hidden.
        QCOMPARE(m->RichTxtNotes->toPlainText(), deskfixture::questionText(QStringLiteral("modi")));
    }

    void otherPanelsDoNothing()
    {
        open();
        // Clicking the name panel and the time panel shows no box and leaves the main window
        // shown.
        clickPanel(1);
        clickPanel(2);
        QVERIFY(deskMain()->isVisible());
        QCOMPARE(panel(0), QStringLiteral("隐藏窗口"));
        QVERIFY(dlg().shown.isEmpty());
    }

    void dragMovesTheBar()
    {
        open();
        desk::ui::PanelBar *s = deskBar()->StatusBar;
        const QPoint before = deskBar()->pos();
        const QPoint start = s->panelRect(0).center();
        // The press lands on panel 0, the same panel that a click uses to hide the window.
        QTest::mousePress(s, Qt::LeftButton, {}, start);
        QTest::mouseMove(s, start + QPoint(20, 4));
        QCOMPARE(deskBar()->pos(), before + QPoint(20, 4));
        // The mouse goes on to 40, 10 from where it was pressed; the bar under it has moved by 20, 4 already.
        QTest::mouseMove(s, start + QPoint(20, 6));
        QTest::mouseRelease(s, Qt::LeftButton, {}, start + QPoint(20, 6));
        // Without a window manager the bar moves itself (with one, the window manager moves it).
        QCOMPARE(deskBar()->pos(), before + QPoint(40, 10));
        // A drag is not a click: the main window stays shown.
        QVERIFY(deskMain()->isVisible());
        QCOMPARE(panel(0), QStringLiteral("隐藏窗口"));
    }

    // No score was wanted, so the program must end through the real event loop with exit code 0.
    void handInWithoutScoreEndsTheProgram()
    {
        open(QStringLiteral("00:45:10"));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::No);
        deskBar()->tmrTest->start();
        // The real event loop ends when the last window closes; the guard ends it otherwise.
        QTimer::singleShot(0, this, [this] { clickPanel(3); });
        QTimer guard;
        guard.setSingleShot(true);
        // After 10 seconds the guard ends the loop with 99, which fails the comparison below
        // instead of hanging the run.
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        const int code = QApplication::exec();
        QCOMPARE(code, 0);
        QCOMPARE(shownTexts(dlg()), (QStringList{kConfirm1, kConfirm2, kScoreQuestion}));
        flushDeletes();
        QVERIFY(!deskMain() && !deskBar());
        QVERIFY(openWindows().isEmpty());
        // Progress saved, examinee folder removed.
        QVERIFY(!startup::NameExists(platform::fixed::examineeFolder()));
        QVERIFY(state().StateSaved);
        // Saving leaves a copy of the answers under Reload and writes the remaining time and the
        // paper number (3).
        QVERIFY(QFileInfo::exists(env->appDir() + QStringLiteral("/Reload/BLANK1.C")));
        QCOMPARE(TestEnv::readFile(env->appDir() + QStringLiteral("/MyTestTime")), QByteArray("\"00:45:10\"\r\n"));
        QCOMPARE(TestEnv::readFile(env->appDir() + QStringLiteral("/MyNumberT")), QByteArray("3\r\n"));
        // Without a score, no status file is written and no results open.
        QVERIFY(!QFileInfo::exists(statusHost()));
        QCOMPARE(session->resultsOpened, 0);
    }

    // A syllabus window opened before the hand-in is the one window left open, so the program
    // keeps running after the desk closes.
    void syllabusKeepsTheProgramRunning()
    {
        open();
        deskMain()->mnuCon->trigger();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::No);
        clickPanel(3);
        flushDeletes();
        QVERIFY(!deskMain() && !deskBar());
        const QList<QWidget *> left = openWindows();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0]->objectName(), QStringLiteral("FrmDes"));
    }

    void handInStoppedByStatusFileCanBeRepeated()
    {
        open();
        // A directory at the status file's path, so that writing the status file fails during the
        // hand-in.
        QDir().mkpath(statusHost());
        for (const auto a : {platform::Dialogs::Answer::Ok, platform::Dialogs::Answer::Ok,
                             platform::Dialogs::Answer::Yes, platform::Dialogs::Answer::Ok}) {
            dlg().queueAnswer(a);
        }
        deskBar()->tmrTest->start();
        clickPanel(3);
        const QStringList texts = shownTexts(dlg());
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.mid(0, 3), (QStringList{kConfirm1, kConfirm2, kScoreQuestion}));
        // The fourth box reports the unfinished hand-in and names the status file.
        QVERIFY(texts[3].startsWith(QStringLiteral("交卷未完成：")));
        QVERIFY(texts[3].contains(QStringLiteral("ZELT_2TC.ini")));
        flushDeletes();
        // The bar stays, stopped, and no longer hides or shows; the desk was closed.
        desk::ui::frmSuspend *b = deskBar();
        QVERIFY(b && b->isVisible());
        QVERIFY(!b->tmrTest->isActive());
        QVERIFY(!deskMain());
        QCOMPARE(session->resultsOpened, 0);
        // Panel 0 no longer toggles, so its label stays as it was, and a tick leaves the clock
        // unchanged.
        clickPanel(0);
        QCOMPARE(panel(0), QStringLiteral("隐藏窗口"));
        const QString before = b->richTxtTime->text();
        b->tmrTest_Timer();
        QCOMPARE(b->richTxtTime->text(), before);

        // Its hand-in panel starts the whole hand-in again.
        QDir(statusHost()).removeRecursively();
        dlg().shown.clear();
        for (const auto a :
             {platform::Dialogs::Answer::Ok, platform::Dialogs::Answer::Ok, platform::Dialogs::Answer::Yes}) {
            dlg().queueAnswer(a);
        }
        clickPanel(3);
        QCOMPARE(shownTexts(dlg()), (QStringList{kConfirm1, kConfirm2, kScoreQuestion}));
        QCOMPARE(session->resultsOpened, 1);
        QVERIFY(QFileInfo(statusHost()).isFile());
        flushDeletes();
        QVERIFY(!deskBar());
    }

    void desktopOpensAgainAfterResults()
    {
        // A graded hand-in closes both windows; openDesk afterwards has to build them again with
        // fresh state.
        open();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Yes);
        clickPanel(3);
        flushDeletes();
        QVERIFY(!deskMain() && !deskBar());
        // Back from the results: both windows afresh, the notes show the blank question again.
        openDesk();
        QVERIFY(deskMain() && deskBar());
        QCOMPARE(deskMain()->RichTxtNotes->toPlainText(), deskfixture::questionText(QStringLiteral("blank")));
        QCOMPARE(panel(0), QStringLiteral("隐藏窗口"));
        QVERIFY(!deskBar()->handingIn());
        // open() is not used here, so the timer that openDesk starts keeps running.
        QVERIFY(deskBar()->tmrTest->isActive());
        // Opening the desk again while it is open shows the same windows.
        desk::ui::frmMain *m = deskMain();
        // The main window is hidden first, so that opening again also has to show it.
        clickPanel(0);
        openDesk();
        QCOMPARE(deskMain(), m);
        QVERIFY(m->isVisible());
    }

    void boxesOpenAboveTheBar()
    {
        open();
        // Real message boxes replace the scripted ones for this test only, and scripted ones are
        // put back after the click.
        platform::setDialogs(std::make_shared<platform::ui::QtDialogs>());
        Qt::WindowFlags seen;
        // A zero-delay timer fires inside the modal box's own event loop. It reads the box's flags
        // and cancels, which ends the hand-in at the first confirmation.
        QTimer::singleShot(0, this, [&seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box) {
                seen = box->windowFlags();
                box->button(QMessageBox::Cancel)->click();
            }
        });
        clickPanel(3);
        platform::setDialogs(std::make_shared<platform::ScriptedDialogs>());
        QVERIFY(seen & Qt::WindowStaysOnTopHint);
        QVERIFY(deskBar() && !deskBar()->handingIn());
    }

    void syllabus()
    {
        open();
        deskMain()->mnuCon->trigger();
        desk::ui::FrmDes *d = nullptr;
        // Finds the first top-level window that is the syllabus window.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            d = d ? d : qobject_cast<desk::ui::FrmDes *>(w);
        }
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("考试大纲（ZELT考试网）"));
        const QString text = d->Text1->toPlainText();
        QCOMPARE(text, desk::ui::FrmDes::syllabusText());
        QVERIFY(text.contains(QStringLiteral("基本要求")) && text.contains(QStringLiteral("考试方式")));
        // The syllabus is over 2000 bytes once encoded as GBK.
        QVERIFY(platform::gbk::encode(text).size() > 2000);
        QCOMPARE(d->size(), QSize(513, 316));
        QCOMPARE(d->Text1->pos(), QPoint(8, 8));
        const QSize before = d->Text1->size();
        d->resize(713, 416);
        // Growing the window by 200 by 100 grows the text box by the same amount, with its
        // top-left corner kept at 8,8.
        QCOMPARE(d->Text1->size(), before + QSize(200, 100));
        // A size that leaves no room keeps the text box as it was, and the text stays.
        d->resize(10, 10);
        QCOMPARE(d->Text1->size(), before + QSize(200, 100));
        QCOMPARE(d->Text1->toPlainText(), text);
        // Opening it again brings the same window.
        deskMain()->mnuCon->trigger();
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Counts visible syllabus windows; a second menu trigger must still leave exactly one.
            count += qobject_cast<desk::ui::FrmDes *>(w) && w->isVisible();
        }
        QCOMPARE(count, 1);
    }

    void about()
    {
        open();
        LinkCatcher catcher;
        // https links go to the catcher instead of a browser. The scope guard removes the handler
        // even when a check returns early.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
        deskMain()->mnuAbout->trigger();
        desk::ui::frmAbout *a = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            a = a ? a : qobject_cast<desk::ui::frmAbout *>(w);
        }
        QVERIFY(a && a->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(a));
        QCOMPARE(a->windowTitle(), QStringLiteral("关于 ZELT二级C公益版"));
        QCOMPARE(a->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(a->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(a->lblTitle->text().startsWith(QStringLiteral("ZELT二级C公益版")));
        QCOMPARE(a->Label7->text(), desk::site::name());
        QCOMPARE(a->Label6->text(), desk::site::homePage());
        QCOMPARE(a->Label5->text(), QStringLiteral("官方论坛："));
        QCOMPARE(a->Label4->text(), desk::site::forumPage());
        QCOMPARE(a->Label3->text(), QStringLiteral("意见反馈："));
        QCOMPARE(a->Label2->text(), desk::site::feedbackMail());
        QCOMPARE(a->cmdOK->text(), QStringLiteral("确定"));

        const auto colour = [](QLabel *l) { return l->palette().color(QPalette::WindowText); };
        QCOMPARE(colour(a->Label6), desk::ui::frmAbout::linkColor());
        // Hovering a link turns it to the hover colour; moving to a corner of the dialog turns it
        // back to the link colour.
        hover(a->Label6, a->Label6->rect().center());
        QCOMPARE(colour(a->Label6), desk::ui::frmAbout::hoverColor());
        QCOMPARE(colour(a->Label4), desk::ui::frmAbout::linkColor());
        hover(a, QPoint(2, 2));
        QCOMPARE(colour(a->Label6), desk::ui::frmAbout::linkColor());
        hover(a->Label4, a->Label4->rect().center());
        QCOMPARE(colour(a->Label4), desk::ui::frmAbout::hoverColor());

        QTest::mouseClick(a->Label6, Qt::LeftButton, {}, a->Label6->rect().center());
        QTest::mouseClick(a->Label4, Qt::LeftButton, {}, a->Label4->rect().center());
        // Each click opens its link once, in click order.
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl(desk::site::homePage()), QUrl(desk::site::forumPage())}));

        QPointer<desk::ui::frmAbout> guard = a;
        // OK closes the dialog, and it is deleted once flushDeletes runs.
        QTest::mouseClick(a->cmdOK, Qt::LeftButton);
        flushDeletes();
        QVERIFY(!guard);
    }

    void help_data()
    {
        // byKey chooses between F1 and the menu entry; present chooses whether the help file is
        // copied into place.
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("present");
        QTest::newRow("menu") << false << true;
        QTest::newRow("F1") << true << true;
        QTest::newRow("missing file") << false << false;
    }

    void help()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, present);
        if (present) {
            QVERIFY(QFile::copy(QStringLiteral(ZELT_BUILD_APP_DIR "/ZELT_2CFREE.hlp"), desk::ui::helpFilePath()));
        }
        open();
        // F1 goes to the focused window, so the main window has to be active before the key is
        // sent.
        QVERIFY(QTest::qWaitForWindowActive(deskMain()));
        if (byKey) {
            QTest::keyClick(deskMain(), Qt::Key_F1);
        } else {
            deskMain()->mnuSysHelp->trigger();
        }
        desk::ui::HelpViewer *h = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            h = h ? h : qobject_cast<desk::ui::HelpViewer *>(w);
        }
        QVERIFY(h && h->isVisible());
        const QString text = h->browser->toPlainText();
        // With the file present, the viewer shows its text. Without it, the viewer stays open and
        // names the missing file.
        if (present) {
            QVERIFY(text.contains(QStringLiteral("DOSBox")));
            QVERIFY(text.contains(QStringLiteral("Turbo C")));
            QVERIFY(text.contains(QStringLiteral("考生文件夹")));
            // The licence, what is kept where, and how to remove it.
            for (const char *fact : {"GPL-3.0-or-later", "Resource\\TEMP", "~/.cache/zelt/dosbox.conf",
                                     "rm -rf ~/.local/share/zelt ~/.cache/zelt"}) {
                QVERIFY2(text.contains(QString::fromUtf8(fact)), fact);
            }
        } else {
            QVERIFY(text.contains(QStringLiteral("找不到帮助文件")));
            QVERIFY(text.contains(QStringLiteral("ZELT_2CFREE.hlp")));
        }
    }

    void setPathRebuildsTheDosFolder()
    {
        open();
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\old.txt"), "x");
        // The path entered in the input box. The second box shown after it is answered Cancel.
        dlg().queueInput(QStringLiteral("C:\\TC"));
        dlg().queueAnswer(platform::Dialogs::Answer::Cancel);
        deskMain()->mnuSetPath->trigger();
        QCOMPARE(dlg().shown.size(), 2);
        QCOMPARE(dlg().shown[0].caption, QStringLiteral("Path设置"));
        // The DOS folder is rebuilt: the old file is gone and the batch file gets the new PATH
        // line.
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\vomp\\old.txt")));
        QVERIFY(TestEnv::readFile(QStringLiteral("C:\\vomp\\pdos.bat")).contains("PATH %PATH%;C:\\TC\r\n"));
    }

    void captionNamesTheSet_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("caption");
        const QString design = QStringLiteral("ZELT全真模拟软件（二级C）（ZELT考试网）");
        QTest::newRow("set 1") << 1 << design + QStringLiteral(" - 第1套");
        QTest::newRow("set 10") << 10 << design + QStringLiteral(" - 第10套");
        // Set 0 gives the bare title with no set suffix.
        QTest::newRow("no set") << 0 << design;
    }
    void captionNamesTheSet()
    {
        QFETCH(int, set);
        QFETCH(QString, caption);
        // The paper number is set after writing the paper and before opening, so the title is
        // built from it.
        deskfixture::writePaper(state(), env->root() + QStringLiteral("/set"));
        state().PaperNO = static_cast<qint16>(set);
        openDesk();
        QCOMPARE(deskMain()->windowTitle(), caption);
    }

    void openFolder_data()
    {
        // tools controls whether fake desktop helpers are put on PATH. folderProgram is what the
        // fake lookup prints, and opened is whether the folder should open.
        QTest::addColumn<bool>("tools");            // the desktop's tools (xdg-open, xdg-mime) are there
        QTest::addColumn<QString>("folderProgram"); // what xdg-mime names for folders
        QTest::addColumn<bool>("opened");
        QTest::newRow("a file manager") << true << QStringLiteral("pcmanfm.desktop") << true;
        QTest::newRow("no program for folders") << true << QString() << false;
        QTest::newRow("no desktop tools") << false << QString() << false;
    }
    void openFolder()
    {
        QFETCH(bool, tools);
        QFETCH(QString, folderProgram);
        QFETCH(bool, opened);
        open();
        const QString bin = env->root() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        LinkCatcher catcher;
        if (tools) {
            // The desktop's answer to "which program opens folders", and the opening caught where it would start it.
            const QList<std::pair<QString, QByteArray>> scripts{
                {QStringLiteral("xdg-mime"), "#!/bin/sh\necho '" + folderProgram.toUtf8() + "'\n"},
                {QStringLiteral("xdg-open"), "#!/bin/sh\nexit 3\n"}};
            for (const auto &[name, text] : scripts) {
                const QString script = bin + QLatin1Char('/') + name;
                TestEnv::writeFile(script, text);
                QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner));
            }
            // file URLs go to the catcher, which records a folder that would be opened.
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        }
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
        const QByteArray oldPath = qgetenv("PATH");
        // PATH holds only the test's bin folder, so only the fake tools can be found; in the "no
        // desktop tools" row that folder is empty.
        qputenv("PATH", QFile::encodeName(bin));
        const auto restore = qScopeGuard([&oldPath] { qputenv("PATH", oldPath); });
        if (!opened) {
            dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        }
        deskMain()->mnuOpenFolder->trigger();
        const QString folder = TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001"));
        if (opened) {
            // Success opens the examinee folder once, as a local file URL of its host path, and
            // shows no box.
            QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
            QCOMPARE(shownTexts(dlg()), QStringList());
        } else {
            QCOMPARE(catcher.urls, QList<QUrl>());
            // Failure shows the folder's path with native separators instead of opening it.
            QCOMPARE(shownTexts(dlg()), QStringList{QStringLiteral("无法打开文件管理器。考生文件夹在：\n") +
                                                    QDir::toNativeSeparators(folder)});
            QCOMPARE(dlg().shown.at(0).caption, QStringLiteral("信息提示"));
        }
    }

    void dosBoxWithoutAnyProgramSaysSo()
    {
        open();
        const QByteArray oldPath = qgetenv("PATH");
        // With PATH pointing at an empty folder, neither DOSBox nor a terminal is found, and a
        // single box says so.
        qputenv("PATH", QFile::encodeName(env->root() + QStringLiteral("/nothing")));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        deskMain()->mnuStartKsFolder->trigger();
        qputenv("PATH", oldPath);
        QCOMPARE(shownTexts(dlg()), (QStringList{QStringLiteral("无法打开DOS窗口：未找到DOSBox，也未找到终端程序。")}));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot as a test; the moc include
// builds the Q_OBJECT classes defined in this source.
QTEST_MAIN(DeskTest)
#include "tst_desk.moc"
