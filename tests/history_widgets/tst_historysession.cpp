/*
 * Drives an app::ExamSession from the login through the history, the notebook, practice and the
 * results window, and checks that each window shows what the history store in the test's data
 * folder holds. The session's notice, desk and leave steps are overridden to do nothing. Each test
 * gets a fresh TestEnv in init. It raises expectedBoxes before the click that should show a
 * message box. cleanup deletes the windows left open, then checks that exactly that many boxes
 * were shown, and only then drops the environment.
 */
#include "TestEnv.h"
#include "Windows.h"

#include "app/ExamSession.h"
#include "history/HistoryStore.h"
#include "history/widgets/FrmHistory.h"
#include "history/widgets/FrmNotebook.h"
#include "history/widgets/FrmPractice.h"
#include "paper/widgets/frmLogin.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Look.h"
#include "review/widgets/frmGrade.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using namespace zelt;
using history::ExamRecord;
using history::PointRecord;

namespace
{

// The session with the windows after the login stood in for.
class HistorySession : public app::ExamSession
{
  public:
    // Each override returns at once, so these steps of the session leave no window behind for the
    // window counts below.
    void showNotice() override {}
    void showDesk() override {}
    void leave() override {}
};

// Builds one attempt handed in at the given hour with a single scoring point, question 1 point 0.
// The total is blank + 70, from modi 30 and prog 40. When firstPointEarned is false, the point
// gets 0 marks and an error text. For example, attempt(9, 4, 0, false) totals 70 and has a missed
// point, which is why the notebook below shows set 4 and no other set.
ExamRecord attempt(int hour, int set, qint16 blank, bool firstPointEarned)
{
    ExamRecord e;
    e.handedIn = QDateTime(QDate(2026, 3, 1), QTime(hour, 0));
    e.ticket = QStringLiteral("240199990001");
    e.name = QStringLiteral("ZELT学员");
    e.set = set;
    e.blank = blank;
    e.modi = 30;
    e.prog = 40;
    e.total = static_cast<qint16>(blank + 70);
    e.secondsUsed = 1200;
    PointRecord p;
    p.question = 1;
    p.point = 0;
    p.earned = firstPointEarned;
    p.marks = firstPointEarned ? 30 : 0;
    p.error = firstPointEarned ? QString() : QStringLiteral("第1处填空错误");
    p.answer = QStringLiteral("while (n >= 0)");
    p.key = QStringLiteral("while (n > 0)");
    e.points << p;
    return e;
}

} // namespace

class HistorySessionTest : public QObject
{
    Q_OBJECT

  private:
    // Recreated in init, so each test has its own data folder and its own scripted dialogs.
    std::unique_ptr<TestEnv> env;
    // How many message boxes the running test expects; cleanup compares it with the boxes actually
    // shown.
    qsizetype expectedBoxes = 0;

  private Q_SLOTS:
    void initTestCase() { platform::ui::applyLook(*qApp); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        expectedBoxes = 0;
    }
    void cleanup()
    {
        // The windows are deleted before the box count is checked, and the environment is reset
        // only after both.
        testsupport::deleteWindows();
        QCOMPARE(env->dialogs().shown.size(), expectedBoxes);
        env.reset();
    }

    void loginAndResultsOpenWhatTheStoreHolds()
    {
        // The history lives in the user's data folder: here the test's own.
        QVERIFY(history::HistoryStore::defaultPath().startsWith(env->dataDir()));
        {
            // The store lives in its own block, so it is destroyed before the session opens the
            // history from the same path.
            history::HistoryStore store;
            QVERIFY2(store.open(), qPrintable(store.error()));
            // record gives a positive value on success: set 4 at 9:00 with its point missed, and
            // set 6 at 10:00 with its point earned.
            QVERIFY(store.record(attempt(9, 4, 0, false)) > 0);
            QVERIFY(store.record(attempt(10, 6, 30, true)) > 0);
        }
        HistorySession session;
        session.showLogin();
        QCOMPARE(testsupport::shownWindows<paper::ui::frmLogin>().size(), 1);
        paper::ui::frmLogin *login = testsupport::shownWindows<paper::ui::frmLogin>().first();

        QTest::mouseClick(login->cmdHistory, Qt::LeftButton);
        QCOMPARE(testsupport::shownWindows<history::ui::FrmHistory>().size(), 1);
        history::ui::FrmHistory *history = testsupport::shownWindows<history::ui::FrmHistory>().first();
        // Both attempts are rows; column 3 holds the set, so the 10:00 attempt of set 6 leads.
        QCOMPARE(history->tblExams->model()->rowCount(), 2);
        QStringList sets;
        for (int r = 0; r < 2; ++r) {
            sets << history->tblExams->model()->index(r, 3).data().toString();
        }
        QCOMPARE(sets, (QStringList{"6", "4"})); // newest first
        // Opening the history leaves the login shown.
        QVERIFY(login->isVisible());

        QTest::mouseClick(login->cmdNotebook, Qt::LeftButton);
        QCOMPARE(testsupport::shownWindows<history::ui::FrmNotebook>().size(), 1);
        history::ui::FrmNotebook *notebook = testsupport::shownWindows<history::ui::FrmNotebook>().first();
        // Only set 4's attempt had a missed point, so the notebook has one set node, and its
        // question 1 is selected.
        QCOMPARE(notebook->treEntries->topLevelItemCount(), 1);
        QCOMPARE(notebook->treEntries->topLevelItem(0)->text(0), QStringLiteral("第4套"));
        QCOMPARE(notebook->selectedQuestion(), (std::optional<std::pair<int, int>>({4, 1})));
        // The session answers both buttons: 再练此题 opens practice of that question (here without the set's
        // archive, which practice reports).
        QVERIFY(notebook->cmdExplain->isEnabled());
        QVERIFY(notebook->cmdPractise->isEnabled());
        // Opening practice of set 4 fails in this environment and shows one box; the queued Ok
        // answers it.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        expectedBoxes = 1;
        QTest::mouseClick(notebook->cmdPractise, Qt::LeftButton);
        QVERIFY(session.practice());
        QVERIFY2(env->dialogs().shown.last().text.startsWith(QStringLiteral("无法打开第4套题：")),
                 qPrintable(env->dialogs().shown.last().text));
        session.practice()->close();
        // The practice window is gone only once the posted deferred deletes are delivered; after
        // that, session.practice() is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!session.practice());

        // 专项练习 on the login opens practice at its choice of question; the login stays for the exam.
        QTest::mouseClick(login->cmdPractice, Qt::LeftButton);
        QVERIFY(session.practice());
        QVERIFY(session.practice()->isVisible());
        QVERIFY(login->isVisible());
        session.practice()->close();

        // The results window's history button is looked up by object name and clicked while the
        // first history window is still open.
        session.showResults();
        QCOMPARE(testsupport::shownWindows<review::ui::frmGrade>().size(), 1);
        auto *fromResults =
            testsupport::shownWindows<review::ui::frmGrade>().first()->findChild<QPushButton *>("cmdHistory");
        QTest::mouseClick(fromResults, Qt::LeftButton);
        // The history opens afresh in place of the one that was open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(testsupport::shownWindows<history::ui::FrmHistory>().size(), 1);
        // Only the pointers are compared, because the earlier window has already been deleted.
        QVERIFY(testsupport::shownWindows<history::ui::FrmHistory>().first() != history);
    }

    // Each row names which login button to click and the text the message box must start with.
    void aHistoryThatCannotBeOpenedIsReported_data()
    {
        QTest::addColumn<bool>("notebook");
        QTest::addColumn<QString>("text");
        QTest::newRow("history") << false << QStringLiteral("成绩记录无法打开：");
        QTest::newRow("notebook") << true << QStringLiteral("错题本无法打开：");
    }
    void aHistoryThatCannotBeOpenedIsReported()
    {
        QFETCH(bool, notebook);
        QFETCH(QString, text);
        // The folder the database would go into is a file.
        QDir(env->dataDir()).removeRecursively();
        // A file now stands where the zelt folder would be, so neither button can open the store.
        TestEnv::writeFile(env->dataDir() + QStringLiteral("/zelt"), "not a folder");
        HistorySession session;
        session.showLogin();
        paper::ui::frmLogin *login = testsupport::shownWindows<paper::ui::frmLogin>().first();
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        expectedBoxes = 1;
        QTest::mouseClick(notebook ? login->cmdNotebook : login->cmdHistory, Qt::LeftButton);
        // expectedBoxes is 1 and cleanup checks that, so the first box is the only one.
        const platform::ScriptedDialogs::Shown box = env->dialogs().shown.first();
        QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
        QVERIFY(box.text.size() > text.size()); // the reason follows
        QCOMPARE(box.caption, QStringLiteral("信息提示"));
        // When opening fails, neither window is left open and the login stays shown.
        QVERIFY(testsupport::shownWindows<history::ui::FrmHistory>().isEmpty());
        QVERIFY(testsupport::shownWindows<history::ui::FrmNotebook>().isEmpty());
        QVERIFY(login->isVisible());
    }
};

QTEST_MAIN(HistorySessionTest)
#include "tst_historysession.moc"
