/*
 * Checks the login and results windows' buttons for the score history, the notebook and practice.
 * Each button must be visible, inside its window, not overlapping another control, and wide and
 * tall enough for its caption. Clicking a button, or pressing Enter on the focused one, must emit
 * only its own request signal while the window stays open and nobody logs in or leaves. Each test
 * gets a fresh TestEnv and ExamState, and cleanup fails any test that showed a dialog.
 */
#include "TestEnv.h"

#include "paper/widgets/frmLogin.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/PictureButton.h"
#include "review/widgets/frmGrade.h"
#include "startup/ExamState.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace zelt;

namespace
{

// Every visible control among the direct children of w lies inside it and covers no other.
void checkNoOverlap(QWidget *w)
{
    // Only direct children are compared, in the parent's coordinates that w->rect() also uses.
    // Each visible pair is checked in both orders.
    const QList<QWidget *> controls = w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *a : controls) {
        if (!a->isVisible()) {
            continue;
        }
        QVERIFY2(w->rect().contains(a->geometry()), qPrintable(a->objectName()));
        for (QWidget *b : controls) {
            if (a != b && b->isVisible()) {
                QVERIFY2(!a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QLatin1String(" / ") + b->objectName()));
            }
        }
    }
}

// The button's caption fits: nothing of it is cut off.
void checkCaptionFits(QPushButton *b)
{
    // The caption's advance is compared with the whole button width, with no allowance for margins
    // or frame.
    QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(), qPrintable(b->objectName()));
    QVERIFY2(b->fontMetrics().height() <= b->height(), qPrintable(b->objectName()));
}

} // namespace

class HistoryEntriesTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    // Reset in init so a HasOldPaper set by one data row does not carry into the next test.
    startup::ExamState state; // the exam state of one run, fresh for each test

  private Q_SLOTS:
    // Applied once, so font metrics and sizes match the look the program uses.
    void initTestCase() { platform::ui::applyLook(*qApp); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        state = startup::ExamState();
    }
    void cleanup()
    {
        // Any dialog shown through the test environment's dialogs fails the test.
        QCOMPARE(env->dialogs().shown.size(), 0);
        env.reset();
    }

    void loginButtonsReportWhatWasAsked_data()
    {
        QTest::addColumn<bool>("oldPaper"); // the keyword rows are shown and the buttons sit lower
        QTest::newRow("first login") << false;
        QTest::newRow("earlier paper") << true;
    }
    void loginButtonsReportWhatWasAsked()
    {
        QFETCH(bool, oldPaper);
        state.HasOldPaper = oldPaper;
        auto *login = new paper::ui::frmLogin(paper::loginView(state), {});
        login->show();
        // Geometry is read only after the window is exposed, when its layout is final.
        QVERIFY(QTest::qWaitForWindowExposed(login));
        QCOMPARE(login->cmdHistory->text(), QStringLiteral("成绩记录"));
        QCOMPARE(login->cmdNotebook->text(), QStringLiteral("错题本"));
        QCOMPARE(login->cmdPractice->text(), QStringLiteral("专项练习"));
        checkNoOverlap(login);
        for (QPushButton *link : {login->cmdHistory, login->cmdNotebook, login->cmdPractice}) {
            QVERIFY(link->isVisible());
            checkCaptionFits(link);
            // Left of the OK button.
            QVERIFY(link->geometry().right() < login->cmdOK->x());
        }
        // One under the other, centred on the OK button's row.
        QCOMPARE(login->cmdNotebook->y(), login->cmdHistory->geometry().bottom() + 1);
        QCOMPARE(login->cmdPractice->y(), login->cmdNotebook->geometry().bottom() + 1);
        // The middle button's centre lies within one pixel of the OK button's centre.
        QVERIFY(qAbs(login->cmdNotebook->geometry().center().y() - login->cmdOK->geometry().center().y()) <= 1);

        QSignalSpy history(login, &paper::ui::frmLogin::historyRequested);
        QSignalSpy notebook(login, &paper::ui::frmLogin::notebookRequested);
        QSignalSpy practice(login, &paper::ui::frmLogin::practiceRequested);
        QSignalSpy loggedIn(login, &paper::ui::frmLogin::loggedIn);
        QTest::mouseClick(login->cmdHistory, Qt::LeftButton);
        QCOMPARE(history.count(), 1);
        QCOMPARE(notebook.count(), 0);
        // Enter on the focused button opens what it names, it does not log in.
        login->cmdNotebook->setFocus();
        QTest::keyClick(login->cmdNotebook, Qt::Key_Return);
        QCOMPARE(notebook.count(), 1);
        QTest::mouseClick(login->cmdPractice, Qt::LeftButton);
        QCOMPARE(practice.count(), 1);
        // Clicking practice leaves history and notebook at one request each.
        QCOMPARE(history.count() + notebook.count(), 2);
        QCOMPARE(loggedIn.count(), 0);
        QVERIFY(login->isVisible()); // the login stays for the exam
        login->setAttribute(Qt::WA_DeleteOnClose, false);
        delete login;
    }

    void resultsButtonReportsWhatWasAsked()
    {
        // Opened on an empty graded paper. The history button is found by object name and its
        // parent row is checked.
        auto *results = new review::ui::frmGrade(review::resultsView(state, grading::GradedPaper{}));
        results->show();
        auto *cmdHistory = results->findChild<QPushButton *>(QStringLiteral("cmdHistory"));
        QVERIFY(cmdHistory);
        QCOMPARE(cmdHistory->text(), QStringLiteral("成绩记录"));
        QVERIFY(cmdHistory->isVisible());
        QWidget *row = cmdHistory->parentWidget();
        checkNoOverlap(row);
        // findChildren searches recursively here, unlike the direct-children check above.
        for (QPushButton *b : row->findChildren<QPushButton *>()) {
            checkCaptionFits(b);
        }
        QSignalSpy history(results, &review::ui::frmGrade::historyRequested);
        QSignalSpy left(results, &review::ui::frmGrade::leftToLogin);
        // The click asks for the history only: the window neither returns to the login nor closes.
        QTest::mouseClick(cmdHistory, Qt::LeftButton);
        QCOMPARE(history.count(), 1);
        QCOMPARE(left.count(), 0);
        QVERIFY(results->isVisible());
        results->setAttribute(Qt::WA_DeleteOnClose, false);
        delete results;
    }
};

// Creates the QApplication that the widget tests need.
QTEST_MAIN(HistoryEntriesTest)
#include "tst_historyentries.moc"
