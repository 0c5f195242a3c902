// The code editor as the exam desk offers it: opened on the question's program from the main window, the check
// before the hand-in with its two answers, time up during the check, and time up with changes not yet saved.

#include "Programs.h"
#include "TestEnv.h"
#include "Windows.h"

#include "../desk/DeskFixture.h"

#include "app/ExamSession.h"
#include "desk/ExamBar.h"
#include "desk/widgets/ExamDesk.h"
#include "desk/widgets/FrmEditor.h"
#include "desk/widgets/FrmHandInCheck.h"
#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"
#include "platform/Dialogs.h"
#include "platform/Sandbox.h"
#include "platform/widgets/Look.h"
#include "startup/ExamState.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace zelt;
using namespace zelt::ui;

namespace
{

const QString kFound = QStringLiteral("/**********found**********/\r\n");

// A session whose graded hand-in shows no results window.
class EditorSession : public ExamSession
{
  public:
    int resultsOpened = 0;
    void showResults() override { ++resultsOpened; }
};

QStringList shownTexts(const ScriptedDialogs &d)
{
    QStringList texts;
    for (const ScriptedDialogs::Shown &s : d.shown) {
        texts << s.text;
    }
    return texts;
}

// Runs f on the check window once it is shown, from the event loop the window waits in.
void onCheckWindow(const std::function<void(FrmHandInCheck *)> &f)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, f] {
        if (auto *check = qobject_cast<FrmHandInCheck *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(check);
        }
    });
    timer->start();
}

} // namespace

class DeskEditorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<EditorSession> session;
    /// The exam of the session under test.
    zelt::ExamState &state() const { return session->state(); }

    ScriptedDialogs &dlg() { return env->dialogs(); }
    frmSuspend *bar() const { return session->desk().bar(); }

    // The fixture paper, its sets handing out their programs, a blank left in BLANK1.C, the desk open, its real
    // timer stopped.
    void open(const QString &time = QString())
    {
        const QString root = env->root() + QStringLiteral("/set");
        deskfixture::writePaper(state(), root, time);
        const auto handingOut = [&root](const QString &question, const QString &program) {
            auto builder = std::make_shared<BuildSet>();
            const QString folder = root + QLatin1Char('/') + question;
            builder->setTestTM(folder + QStringLiteral("/tm.txt"));
            builder->setTestDFD(folder + QStringLiteral("/dfd.txt"));
            builder->setTestPX(folder + QStringLiteral("/px.txt"));
            builder->setTestDA(QStringList{folder + QLatin1Char('/') + program});
            builder->setTestTWJ(QStringList{folder + QLatin1Char('/') + program});
            auto set = std::make_shared<ClsSet>();
            set->BuildSets(builder);
            return set;
        };
        state().BlankSet = handingOut(QStringLiteral("blank"), QStringLiteral("BLANK1.C"));
        state().ModiSet = handingOut(QStringLiteral("modi"), QStringLiteral("MODI1.C"));
        deskfixture::writeGbk(fixed::examineeFolder() + QStringLiteral("\\BLANK1.C"),
                              kFound + "a=___1___;\r\n" + kFound + "b=2;\r\n" + kFound + "c=3;\r\n");
        session->desk().open();
        QVERIFY(bar());
        bar()->tmrTest->stop();
    }

  private Q_SLOTS:
    void initTestCase() { applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        session = std::make_unique<EditorSession>();
    }

    void cleanup()
    {
        QVERIFY2(dlg().answers.empty(), "an answer queued for a box that never came");
        testsupport::closeAllWindows();
        session.reset();
        env.reset();
    }

    // Each question's edit button and F2 open the editor on that question's program, one window for all three.
    void editorOpensOnTheQuestionsProgram()
    {
        open();
        frmMain *m = session->desk().main();
        QTest::mouseClick(m->CmdEditModi, Qt::LeftButton);
        QPointer<FrmEditor> editor = session->desk().editor();
        QVERIFY(editor);
        QCOMPARE(editor->currentFile(), QStringLiteral("MODI1.C"));
        QCOMPARE(editor->tabFiles->count(), 2); // the design question hands out no program here
        QVERIFY(editor->editorOf(QStringLiteral("BLANK1.C"))->text().contains(QStringLiteral("a=___1___;")));
        QTest::mouseClick(m->CmdEditBlank, Qt::LeftButton);
        QCOMPARE(session->desk().editor(), editor.data());
        QCOMPARE(editor->currentFile(), QStringLiteral("BLANK1.C"));
    }

    // Warnings before the hand-in: "返回修改" goes back to the exam without a question; "继续交卷" goes on to the
    // two confirmations.
    void checkBeforeHandIn_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("返回修改") << false;
        QTest::newRow("继续交卷") << true;
    }

    void checkBeforeHandIn()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        QFETCH(bool, goOn);
        open();
        dlg().strict = true;
        QStringList warnings;
        onCheckWindow([&](FrmHandInCheck *check) {
            for (int i = 0; i < check->lstWarnings->count(); ++i) {
                warnings << check->lstWarnings->item(i)->text();
            }
            QTest::mouseClick(goOn ? check->cmdGoOn : check->cmdBack, Qt::LeftButton);
        });
        if (goOn) {
            dlg().queueAnswer(Dialogs::Answer::Ok); // save your files
            dlg().queueAnswer(Dialogs::Answer::No); // not yet
        }
        bar()->StatusBar_PanelClick(ExamBar::HandInPanel);
        QVERIFY(warnings.join(QLatin1Char('\n')).contains(QStringLiteral("BLANK1.C")));
        QCOMPARE(shownTexts(dlg()).size(), goOn ? 2 : 0);
        QVERIFY(!bar()->handingIn());
        QVERIFY(session->desk().main()->isVisible());
    }

    // The time runs out while the check waits for the candidate: the check closes, then the time-up box and
    // the hand-in follow, once.
    void timeUpDuringTheCheck()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        open(QStringLiteral("00:00:01"));
        dlg().strict = true;
        bool checkShown = false;
        onCheckWindow([&](FrmHandInCheck *) {
            checkShown = true;
            bar()->tmrTest_Timer(); // 00:00:00
        });
        dlg().queueAnswer(Dialogs::Answer::Ok);  // 考试时间已到!
        dlg().queueAnswer(Dialogs::Answer::Yes); // the score
        bar()->StatusBar_PanelClick(ExamBar::HandInPanel);
        QVERIFY(checkShown);
        QTRY_COMPARE(session->resultsOpened, 1);
        QCOMPARE(shownTexts(dlg()).count(QStringLiteral("考试时间已到!")), 1);
    }

    // Time up hands in without the check, and what the editor had not saved is saved first.
    void timeUpSavesTheEditorsChanges()
    {
        open(QStringLiteral("00:00:01"));
        QTest::mouseClick(session->desk().main()->CmdEditBlank, Qt::LeftButton);
        QPointer<FrmEditor> editor = session->desk().editor();
        QVERIFY(editor);
        QsciScintilla *edit = editor->editorOf(QStringLiteral("BLANK1.C"));
        edit->setText(edit->text().replace(QStringLiteral("___1___"), QStringLiteral("1")));
        QCOMPARE(editor->unsavedFiles(), QStringList{QStringLiteral("BLANK1.C")});
        dlg().strict = true;
        dlg().queueAnswer(Dialogs::Answer::Ok);  // 考试时间已到!
        dlg().queueAnswer(Dialogs::Answer::Yes); // the score
        bar()->tmrTest_Timer();
        QCOMPARE(session->resultsOpened, 1);
        QCOMPARE(TestEnv::readFile(fixed::examineeFolder() + QStringLiteral("\\BLANK1.C")),
                 QByteArray(kFound.toLatin1() + "a=1;\r\n" + kFound.toLatin1() + "b=2;\r\n" + kFound.toLatin1() +
                            "c=3;\r\n"));
        QTRY_VERIFY(!editor); // closed with the desk
    }
};

QTEST_MAIN(DeskEditorTest)
#include "tst_deskeditor.moc"
