// The code editor as the exam desk offers it: opened on the question's program from the main window with the
// question beside the code, the check before the hand-in with its two answers and the way back to a problem, the
// editor's changes saved by every hand-in (or the hand-in waiting for a file that cannot be saved), time up during
// the check, and time up with changes not yet saved.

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
#include "startup/FileServices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace zelt;
using namespace zelt::desk::ui;

namespace
{

const QString kFound = QStringLiteral("/**********found**********/\r\n");
const QString kConfirm1 = QStringLiteral("交卷前请保存相关文件，否则没有成绩！");
const QString kConfirm2 = QStringLiteral("确认要交卷吗？若要交卷，则考生不能再次进入！");
const QString kScoreQuestion = QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)");
// A character that GBK has no form for: a file holding it cannot be saved.
const QString kNoGbk = QString::fromUtf8("\xF0\x9F\x98\x80");

// A session whose graded hand-in shows no results window.
class EditorSession : public app::ExamSession
{
  public:
    int resultsOpened = 0;
    void showResults() override { ++resultsOpened; }
};

QStringList shownTexts(const platform::ScriptedDialogs &d)
{
    QStringList texts;
    for (const platform::ScriptedDialogs::Shown &s : d.shown) {
        texts << s.text;
    }
    return texts;
}

// The cursor's line (from 1).
int cursorLine(QsciScintilla *edit)
{
    int line = 0;
    int index = 0;
    edit->getCursorPosition(&line, &index);
    return line + 1;
}

// Runs f on the check window once it is shown, from the event loop the window waits in.
void onCheckWindow(const std::function<void(desk::ui::FrmHandInCheck *)> &f)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, f] {
        if (auto *check = qobject_cast<desk::ui::FrmHandInCheck *>(QApplication::activeModalWidget())) {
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
    zelt::startup::ExamState &state() const { return session->state(); }

    platform::ScriptedDialogs &dlg() { return env->dialogs(); }
    desk::ui::frmSuspend *bar() const { return session->desk().bar(); }

    // The fixture paper, its sets handing out their programs, a blank left in BLANK1.C, the desk open, its real
    // timer stopped.
    void open(const QString &time = QString())
    {
        const QString root = env->root() + QStringLiteral("/set");
        deskfixture::writePaper(state(), root, time);
        const auto handingOut = [&root](const QString &question, const QString &program) {
            auto builder = std::make_shared<paper::BuildSet>();
            const QString folder = root + QLatin1Char('/') + question;
            builder->setTestTM(folder + QStringLiteral("/tm.txt"));
            builder->setTestDFD(folder + QStringLiteral("/dfd.txt"));
            builder->setTestPX(folder + QStringLiteral("/px.txt"));
            builder->setTestDA(QStringList{folder + QLatin1Char('/') + program});
            builder->setTestTWJ(QStringList{folder + QLatin1Char('/') + program});
            auto set = std::make_shared<paper::ClsSet>();
            set->BuildSets(builder);
            return set;
        };
        state().BlankSet = handingOut(QStringLiteral("blank"), QStringLiteral("BLANK1.C"));
        state().ModiSet = handingOut(QStringLiteral("modi"), QStringLiteral("MODI1.C"));
        deskfixture::writeGbk(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C"),
                              kFound + "a=___1___;\r\n" + kFound + "b=2;\r\n" + kFound + "c=3;\r\n");
        session->desk().open();
        QVERIFY(bar());
        bar()->tmrTest->stop();
    }

  private Q_SLOTS:
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        session = std::make_unique<EditorSession>();
    }

    void cleanup()
    {
        testsupport::endWindowTest(*env);
        session.reset();
        env.reset();
    }

    // Each question's edit button and F2 open the editor on that question's program, one window for all three.
    void editorOpensOnTheQuestionsProgram()
    {
        open();
        desk::ui::frmMain *m = session->desk().main();
        QTest::mouseClick(m->CmdEditModi, Qt::LeftButton);
        QPointer<desk::ui::FrmEditor> editor = session->desk().editor();
        QVERIFY(editor);
        QCOMPARE(editor->currentFile(), QStringLiteral("MODI1.C"));
        QCOMPARE(editor->tabFiles->count(), 2); // the design question hands out no program here
        QVERIFY(editor->editorOf(QStringLiteral("BLANK1.C"))->text().contains(QStringLiteral("a=___1___;")));
        QTest::mouseClick(m->CmdEditBlank, Qt::LeftButton);
        QCOMPARE(session->desk().editor(), editor.data());
        QCOMPARE(editor->currentFile(), QStringLiteral("BLANK1.C"));
    }

    // The editor opens with the keyboard focus in the code, from the question's button and from F2.
    void editorTakesTheFocus_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("编辑") << false;
        QTest::newRow("F2") << true;
    }
    void editorTakesTheFocus()
    {
        QFETCH(bool, byKey);
        open();
        desk::ui::frmMain *m = session->desk().main();
        if (byKey) {
            QTRY_VERIFY(m->isActiveWindow());
            QTest::keyClick(m, Qt::Key_F2);
        } else {
            QTest::mouseClick(m->CmdEditBlank, Qt::LeftButton);
        }
        desk::ui::FrmEditor *editor = session->desk().editor();
        QVERIFY(editor);
        QCOMPARE(editor->currentFile(), QStringLiteral("BLANK1.C"));
        QsciScintilla *edit = editor->editorOf(QStringLiteral("BLANK1.C"));
        QTRY_VERIFY(editor->isActiveWindow());
        QTRY_VERIFY(edit->hasFocus());
        // F3 goes to the blank and selects it; typing fills it.
        QTest::keyClick(edit, Qt::Key_F3);
        QCOMPARE(edit->selectedText(), QStringLiteral("___1___"));
        QTest::keyClicks(edit, QStringLiteral("1"));
        QVERIFY(edit->text().contains(QStringLiteral("a=1;")));
    }

    // The question of the file shown stands beside the code, and can be hidden.
    void questionBesideTheCode()
    {
        open();
        QTest::mouseClick(session->desk().main()->CmdEditModi, Qt::LeftButton);
        desk::ui::FrmEditor *editor = session->desk().editor();
        QVERIFY(editor);
        QVERIFY(editor->questionPane->isVisible());
        QCOMPARE(editor->txtQuestion->toPlainText(), deskfixture::questionText(QStringLiteral("modi")));
        editor->showFile(QStringLiteral("BLANK1.C"));
        QCOMPARE(editor->txtQuestion->toPlainText(), deskfixture::questionText(QStringLiteral("blank")));
        // Beside, not over: the pane and the code share the window's width.
        const QRect pane(editor->questionPane->mapTo(editor, QPoint()), editor->questionPane->size());
        const QRect code(editor->tabFiles->mapTo(editor, QPoint()), editor->tabFiles->size());
        QVERIFY(!pane.intersects(code));
        QVERIFY(code.width() > pane.width());
        editor->mnuQuestion->trigger();
        QVERIFY(!editor->questionPane->isVisible());
    }

    // A hand-in the candidate starts saves what the editor has not saved, whether the score is shown or the
    // candidate leaves; the work is there when the paper is opened again.
    void handInSavesTheEditorsChanges_data()
    {
        QTest::addColumn<bool>("score");
        QTest::newRow("score") << true;
        QTest::newRow("no score") << false;
    }
    void handInSavesTheEditorsChanges()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        QFETCH(bool, score);
        open();
        QTest::mouseClick(session->desk().main()->CmdEditBlank, Qt::LeftButton);
        QPointer<desk::ui::FrmEditor> editor = session->desk().editor();
        QVERIFY(editor);
        QsciScintilla *edit = editor->editorOf(QStringLiteral("BLANK1.C"));
        edit->setText(edit->text().replace(QStringLiteral("___1___"), QStringLiteral("1")));
        QStringList warnings;
        onCheckWindow([&](desk::ui::FrmHandInCheck *check) {
            for (int i = 0; i < check->lstWarnings->count(); ++i) {
                warnings << check->lstWarnings->item(i)->text();
            }
            QTest::mouseClick(check->cmdGoOn, Qt::LeftButton);
        });
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        dlg().queueAnswer(score ? platform::Dialogs::Answer::Yes : platform::Dialogs::Answer::No);
        bar()->StatusBar_PanelClick(desk::ExamBar::HandInPanel);
        QVERIFY(warnings.contains(QStringLiteral("BLANK1.C 有未保存的修改")));
        QCOMPARE(shownTexts(dlg()), (QStringList{kConfirm1, kConfirm2, kScoreQuestion}));
        const QByteArray saved =
            kFound.toLatin1() + "a=1;\r\n" + kFound.toLatin1() + "b=2;\r\n" + kFound.toLatin1() + "c=3;\r\n";
        if (score) {
            QCOMPARE(session->resultsOpened, 1);
            QCOMPARE(TestEnv::readFile(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C")), saved);
        } else {
            // The examinee folder is kept in the saved copy the paper is opened from again.
            QVERIFY(state().StateSaved);
            QCOMPARE(TestEnv::readFile(env->appDir() + QStringLiteral("/Reload/BLANK1.C")), saved);
        }
        QTRY_VERIFY(!editor);
    }

    // A file the editor cannot save stops the candidate's hand-in: it is named, the exam goes on, the editor keeps
    // the text.
    void handInWaitsForAFileThatCannotBeSaved()
    {
        open();
        QTest::mouseClick(session->desk().main()->CmdEditBlank, Qt::LeftButton);
        QPointer<desk::ui::FrmEditor> editor = session->desk().editor();
        QsciScintilla *edit = editor->editorOf(QStringLiteral("BLANK1.C"));
        edit->setText(edit->text().replace(QStringLiteral("___1___"), kNoGbk));
        const QByteArray before = TestEnv::readFile(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C"));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok); // not saved
        bar()->HandIn();
        const QStringList texts = shownTexts(dlg());
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(QStringLiteral("以下文件未能保存，暂不交卷：\nBLANK1.C：第2行")),
                 qPrintable(texts[0]));
        QVERIFY(!bar()->handingIn());
        QVERIFY(session->desk().main()->isVisible());
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->unsavedFiles(), QStringList{QStringLiteral("BLANK1.C")});
        QVERIFY(edit->text().contains(kNoGbk));
        QCOMPARE(TestEnv::readFile(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C")), before);
        // The clock goes on; the candidate can hand in once the file is mended.
        edit->setText(edit->text().replace(kNoGbk, QStringLiteral("1")));
        dlg().queueAnswer(platform::Dialogs::Answer::Yes); // the score
        bar()->HandIn();
        QCOMPARE(session->resultsOpened, 1);
        QVERIFY(TestEnv::readFile(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C")).contains("a=1;"));
    }

    // At time up the hand-in cannot wait: a file that cannot be saved is named, and its text is kept aside.
    void timeUpKeepsWhatCannotBeSaved()
    {
        open(QStringLiteral("00:00:01"));
        QTest::mouseClick(session->desk().main()->CmdEditBlank, Qt::LeftButton);
        QPointer<desk::ui::FrmEditor> editor = session->desk().editor();
        QsciScintilla *edit = editor->editorOf(QStringLiteral("BLANK1.C"));
        edit->setText(edit->text().replace(QStringLiteral("___1___"), kNoGbk));
        const QString text = edit->text();
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);  // 考试时间已到!
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);  // not saved
        dlg().queueAnswer(platform::Dialogs::Answer::Yes); // the score
        bar()->tmrTest_Timer();
        QCOMPARE(session->resultsOpened, 1);
        const QStringList texts = shownTexts(dlg());
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts[1].startsWith(QStringLiteral("以下文件未能保存：\nBLANK1.C：")), qPrintable(texts[1]));
        const QStringList kept = QDir(desk::ui::FrmEditor::keptFolder()).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept[0].endsWith(QStringLiteral("BLANK1.C.txt")));
        QVERIFY(texts[1].contains(
            QDir::toNativeSeparators(desk::ui::FrmEditor::keptFolder() + QLatin1Char('/') + kept[0])));
        QCOMPARE(QString::fromUtf8(TestEnv::readFile(desk::ui::FrmEditor::keptFolder() + QLatin1Char('/') + kept[0])),
                 text);
        QTRY_VERIFY(!editor);
    }

    // The check opens over the editor, not the main window; going back shows the editor at the first problem, or
    // at the problem double-clicked.
    void backToTheEditorAtAProblem_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::newRow("返回修改") << false << QStringLiteral("BLANK1.C") << 2;
        QTest::newRow("double-click") << true << QStringLiteral("MODI1.C") << 3;
    }
    void backToTheEditorAtAProblem()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        QFETCH(bool, doubleClick);
        QFETCH(QString, file);
        QFETCH(int, line);
        open();
        deskfixture::writeGbk(platform::fixed::examineeFolder() + QStringLiteral("\\MODI1.C"),
                              QStringLiteral("int main(void)\r\n{\r\n    return 0\r\n}\r\n"));
        QTest::mouseClick(session->desk().main()->CmdEditModi, Qt::LeftButton);
        QPointer<desk::ui::FrmEditor> editor = session->desk().editor();
        QVERIFY(editor);
        QCOMPARE(editor->currentFile(), QStringLiteral("MODI1.C"));
        QWidget *over = nullptr;
        bool moved = false;
        QStringList warnings;
        onCheckWindow([&](desk::ui::FrmHandInCheck *check) {
            over = check->parentWidget();
            for (int i = 0; i < check->lstWarnings->count(); ++i) {
                warnings << check->lstWarnings->item(i)->text();
            }
            if (doubleClick) {
                const QList<QListWidgetItem *> items =
                    check->lstWarnings->findItems(QStringLiteral("MODI1.C 无法编译"), Qt::MatchStartsWith);
                if (items.size() != 1) {
                    check->reject(); // not the warnings expected: the test fails below
                    return;
                }
                check->lstWarnings->scrollToItem(items[0]);
                const QRect r = check->lstWarnings->visualItemRect(items[0]);
                // A double-click as the window system delivers it: a click, then the second press.
                QTest::mouseClick(check->lstWarnings->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(check->lstWarnings->viewport(), Qt::LeftButton, {}, r.center());
                moved = !check->isVisible();
                if (!moved) {
                    check->reject();
                }
            } else {
                QTest::mouseClick(check->cmdBack, Qt::LeftButton);
            }
        });
        bar()->StatusBar_PanelClick(desk::ExamBar::HandInPanel);
        QCOMPARE(over, editor.data());
        QVERIFY2(!doubleClick || moved, qPrintable(warnings.join(QLatin1Char('\n'))));
        QVERIFY(dlg().shown.empty());
        QVERIFY(!bar()->handingIn());
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->currentFile(), file);
        QCOMPARE(cursorLine(editor->editorOf(file)), line);
        QTRY_VERIFY(editor->isActiveWindow());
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
        QStringList warnings;
        onCheckWindow([&](desk::ui::FrmHandInCheck *check) {
            for (int i = 0; i < check->lstWarnings->count(); ++i) {
                warnings << check->lstWarnings->item(i)->text();
            }
            QTest::mouseClick(goOn ? check->cmdGoOn : check->cmdBack, Qt::LeftButton);
        });
        if (goOn) {
            dlg().queueAnswer(platform::Dialogs::Answer::Ok); // save your files
            dlg().queueAnswer(platform::Dialogs::Answer::No); // not yet
        }
        bar()->StatusBar_PanelClick(desk::ExamBar::HandInPanel);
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
        bool checkShown = false;
        onCheckWindow([&](desk::ui::FrmHandInCheck *) {
            checkShown = true;
            bar()->tmrTest_Timer(); // 00:00:00
        });
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);  // 考试时间已到!
        dlg().queueAnswer(platform::Dialogs::Answer::Yes); // the score
        bar()->StatusBar_PanelClick(desk::ExamBar::HandInPanel);
        QVERIFY(checkShown);
        QTRY_COMPARE(session->resultsOpened, 1);
        QCOMPARE(shownTexts(dlg()).count(QStringLiteral("考试时间已到!")), 1);
    }

    // Time up hands in without the check, and what the editor had not saved is saved first.
    void timeUpSavesTheEditorsChanges()
    {
        open(QStringLiteral("00:00:01"));
        QTest::mouseClick(session->desk().main()->CmdEditBlank, Qt::LeftButton);
        QPointer<desk::ui::FrmEditor> editor = session->desk().editor();
        QVERIFY(editor);
        QsciScintilla *edit = editor->editorOf(QStringLiteral("BLANK1.C"));
        edit->setText(edit->text().replace(QStringLiteral("___1___"), QStringLiteral("1")));
        QCOMPARE(editor->unsavedFiles(), QStringList{QStringLiteral("BLANK1.C")});
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);  // 考试时间已到!
        dlg().queueAnswer(platform::Dialogs::Answer::Yes); // the score
        bar()->tmrTest_Timer();
        QCOMPARE(session->resultsOpened, 1);
        QCOMPARE(TestEnv::readFile(platform::fixed::examineeFolder() + QStringLiteral("\\BLANK1.C")),
                 QByteArray(kFound.toLatin1() + "a=1;\r\n" + kFound.toLatin1() + "b=2;\r\n" + kFound.toLatin1() +
                            "c=3;\r\n"));
        QTRY_VERIFY(!editor); // closed with the desk
    }
};

QTEST_MAIN(DeskEditorTest)
#include "tst_deskeditor.moc"
