/*
 * Checks ExamBar, which reads and counts down the clock kept in an ExamState and turns clicks on
 * its panels into actions. Each test builds a bar over the shared state. tick() lowers the clock's
 * TimeLong by one second and reports Counting, Warning, TimeUp or Idle along with the new time
 * text. beginHandIn() and the hand-in panel's two questions change what later ticks and clicks do.
 * init and cleanup give every test function and data row a fresh environment and state, and
 * cleanup checks that every queued dialog answer was used.
 */
#include "Clock.h"
#include "TestEnv.h"

#include "desk/ExamBar.h"
#include "platform/Dialogs.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"

#include <QtTest>

using namespace zelt;
using testsupport::setClock;

// Registering PanelAction as a metatype is what lets the data-driven tests below use it as a
// column type and read it with QFETCH.
Q_DECLARE_METATYPE(zelt::desk::PanelAction)

class ExamBarTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<startup::ExamState> state; ///< the exam of each test

  private Q_SLOTS:
    // Runs before every test function and every data row, so no clock, candidate or hand-in state
    // carries over from one row to the next.
    void init()
    {
        env = std::make_unique<TestEnv>();
        state = std::make_unique<startup::ExamState>();
    }
    void cleanup()
    {
        // Every queued answer was used: no box was left out.
        QVERIFY(env->dialogs().answers.empty());
        // The state is released before the environment, the reverse of the order init made them
        // in.
        state.reset();
        env.reset();
    }

    void loadShowsClockAndCandidate()
    {
        // Before setClock there is no clock, so loadTime gives no text; an empty time passed to
        // setClock makes a fresh clock, shown as one hour.
        QCOMPARE(desk::ExamBar(*state).loadTime(), std::nullopt);
        setClock(*state, QString());
        QCOMPARE(desk::ExamBar(*state).loadTime(), std::optional<QString>(QStringLiteral("01:00:00")));
        state->TestNumber = QStringLiteral("2401000123");
        state->TestName = QStringLiteral("李四");
        QCOMPARE(desk::ExamBar(*state).candidateText(), QStringLiteral("2401000123 李四"));
    }

    void freshClockCountsDown()
    {
        setClock(*state, QString());
        desk::ExamBar bar(*state);
        // One tick from a fresh clock turns 3600 seconds into 3599, shown as 00:59:59.
        const desk::TickResult r = bar.tick();
        QCOMPARE(r.outcome, desk::TickOutcome::Counting);
        QCOMPARE(r.timeText, std::optional<QString>(QStringLiteral("00:59:59")));
        QCOMPARE(state->ExamClock->TimeLong(), 3599);
    }

    void warningAtExactly300()
    {
        setClock(*state, QStringLiteral("00:05:01"));
        desk::ExamBar bar(*state);
        // Starting at 301 seconds, the first tick lands on exactly 300 and is the only one
        // reported as Warning; the next, at 299, counts on as usual.
        desk::TickResult r = bar.tick();
        QCOMPARE(r.outcome, desk::TickOutcome::Warning);
        QCOMPARE(r.timeText, std::optional<QString>(QStringLiteral("00:05:00")));
        r = bar.tick();
        QCOMPARE(r.outcome, desk::TickOutcome::Counting);
        QCOMPARE(r.timeText, std::optional<QString>(QStringLiteral("00:04:59")));
        // The warning is only an outcome; the bar itself shows no dialog for it.
        QVERIFY(env->dialogs().shown.isEmpty());
    }

    void resumedBelowWarningNeverWarnsAndTimesUpOnce()
    {
        setClock(*state, QStringLiteral("00:04:00"));
        desk::ExamBar bar(*state);
        int warnings = 0;
        int timeUps = 0;
        // From 240 seconds, tick i leaves 239 - i seconds, so the clock reaches zero at i = 239
        // and that tick alone is TimeUp; the five ticks after it are Idle. The 300-second mark was
        // already behind the clock, so no warning is seen.
        for (int i = 0; i < 245; ++i) {
            const desk::TickResult r = bar.tick();
            warnings += r.outcome == desk::TickOutcome::Warning;
            if (r.outcome == desk::TickOutcome::TimeUp) {
                ++timeUps;
                QCOMPARE(i, 239);
                QCOMPARE(r.timeText, std::optional<QString>(QStringLiteral("00:00:00")));
            }
            if (i > 239) {
                QCOMPARE(r.outcome, desk::TickOutcome::Idle);
            }
        }
        QCOMPARE(warnings, 0);
        QCOMPARE(timeUps, 1);
        // Ticks after time-up do not count the clock below zero.
        QCOMPARE(state->ExamClock->TimeLong(), 0);
    }

    void timeUpFromOneSecond()
    {
        setClock(*state, QStringLiteral("00:00:01"));
        desk::ExamBar bar(*state);
        const desk::TickResult r = bar.tick();
        QCOMPARE(r.outcome, desk::TickOutcome::TimeUp);
        QCOMPARE(r.timeText, std::optional<QString>(QStringLiteral("00:00:00")));
        QCOMPARE(bar.tick().outcome, desk::TickOutcome::Idle);
        // The tick shows nothing itself; the bar window announces the end with these texts.
        QVERIFY(env->dialogs().shown.isEmpty());
        QCOMPARE(desk::ExamBar::timeUpText(), QStringLiteral("考试时间已到!"));
        QCOMPARE(desk::ExamBar::messageCaption(), QStringLiteral("信息提示"));
    }

    void tickWithoutClockKeepsTheDisplay()
    {
        desk::ExamBar bar(*state);
        // Without a clock the tick still reports Counting but gives no text, so the shown time
        // stays as it was.
        const desk::TickResult r = bar.tick();
        QCOMPARE(r.outcome, desk::TickOutcome::Counting);
        QCOMPARE(r.timeText, std::nullopt);
    }

    void noTicksDuringHandIn()
    {
        setClock(*state, QStringLiteral("00:05:01"));
        desk::ExamBar bar(*state);
        // Once hand-in has begun, ticks are Idle and leave the clock at 301.
        bar.beginHandIn();
        QCOMPARE(bar.tick().outcome, desk::TickOutcome::Idle);
        QCOMPARE(state->ExamClock->TimeLong(), 301);
    }

    void panels_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<bool>("mainHidden");
        QTest::addColumn<bool>("handingIn");
        QTest::addColumn<desk::PanelAction>("action");
        QTest::addColumn<QString>("text"); // of the window panel afterwards
        // Panel 0 toggles the main window and switches its own text between the hide and show
        // labels; while handing in it does nothing and keeps its text. Panels 1 and 2 never act.
        QTest::newRow("hide") << 0 << false << false << desk::PanelAction::HideMain << "显示窗口";
        QTest::newRow("show") << 0 << true << false << desk::PanelAction::ShowMain << "隐藏窗口";
        QTest::newRow("hide while handing in") << 0 << false << true << desk::PanelAction::None << "隐藏窗口";
        QTest::newRow("show while handing in") << 0 << true << true << desk::PanelAction::None << "显示窗口";
        QTest::newRow("candidate panel") << 1 << false << false << desk::PanelAction::None << "隐藏窗口";
        QTest::newRow("time panel") << 2 << true << false << desk::PanelAction::None << "显示窗口";
    }

    void panels()
    {
        QFETCH(int, panel);
        QFETCH(bool, mainHidden);
        QFETCH(bool, handingIn);
        QFETCH(desk::PanelAction, action);
        QFETCH(QString, text);
        desk::ExamBar bar(*state);
        QCOMPARE(bar.windowPanelText(), QStringLiteral("隐藏窗口"));
        if (mainHidden) {
            bar.mainWindowHidden();
        }
        if (handingIn) {
            bar.beginHandIn();
        }
        int asked = 0;
        // The confirm callback counts questions; none of these clicks may ask one.
        QCOMPARE(bar.panelClick(panel,
                                [&asked](const QString &) {
                                    ++asked;
                                    return true;
                                }),
                 action);
        QCOMPARE(bar.windowPanelText(), text);
        QCOMPARE(asked, 0);
        QVERIFY(env->dialogs().shown.isEmpty());
    }

    void handInConfirmations_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("handingIn");
        QTest::addColumn<desk::PanelAction>("action");
        const int ok = int(platform::Dialogs::Answer::Ok);
        const int cancel = int(platform::Dialogs::Answer::Cancel);
        QTest::newRow("both confirmed") << QList<int>{ok, ok} << false << desk::PanelAction::HandIn;
        QTest::newRow("first cancelled") << QList<int>{cancel} << false << desk::PanelAction::None;
        QTest::newRow("second cancelled") << QList<int>{ok, cancel} << false << desk::PanelAction::None;
        // After a hand-in that stopped, the panel starts it again.
        QTest::newRow("again after a stopped hand-in") << QList<int>{ok, ok} << true << desk::PanelAction::HandIn;
    }

    void handInConfirmations()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, handingIn);
        QFETCH(desk::PanelAction, action);
        desk::ExamBar bar(*state);
        if (handingIn) {
            bar.beginHandIn();
        }
        // The candidate answers the questions in order: OK (true) or Cancel (false).
        QStringList asked;
        // Answers are used by position: the n-th question gets the n-th queued answer, and a
        // question past the end of the list counts as Cancel. For {ok, cancel} the first question
        // is confirmed and the second refused, so the click gives None.
        const auto confirm = [&](const QString &question) {
            asked << question;
            return asked.size() <= answers.size() && answers[asked.size() - 1] == int(platform::Dialogs::Answer::Ok);
        };
        QCOMPARE(bar.panelClick(desk::ExamBar::HandInPanel, confirm), action);
        const QStringList texts{QStringLiteral("交卷前请保存相关文件，否则没有成绩！"),
                                QStringLiteral("确认要交卷吗？若要交卷，则考生不能再次进入！")};
        // The asked questions must match the first texts, as many as there are answers, so a
        // Cancel on the first question stops the bar before it asks the second.
        QCOMPARE(asked, texts.mid(0, answers.size()));
        QVERIFY(env->dialogs().shown.isEmpty());
        // Without a way to ask, nothing is handed in.
        QCOMPARE(desk::ExamBar(*state).panelClick(desk::ExamBar::HandInPanel, {}), desk::PanelAction::None);
    }
};

QTEST_GUILESS_MAIN(ExamBarTest)
#include "tst_exambar.moc"
