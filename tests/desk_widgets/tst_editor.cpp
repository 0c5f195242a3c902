#include "Programs.h"
#include "TestEnv.h"

#include "desk/widgets/FrmEditor.h"
#include "desk/widgets/FrmHandInCheck.h"
#include "grading/EditorRun.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Sandbox.h"
#include "platform/widgets/Look.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace zelt;
using namespace zelt::desk::ui;

namespace
{

QByteArray dosBytes(const QString &text)
{
    QByteArray bytes = platform::gbk::encode(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

// The cursor's line (from 1).
int cursorLine(QsciScintilla *edit)
{
    int line = 0;
    int index = 0;
    edit->getCursorPosition(&line, &index);
    return line + 1;
}

const QString blankText = QStringLiteral("#include <stdio.h>\n/* 求长整数n各位数字之和 */\nint fun(long n)\n{\n"
                                         "    int s = 0;\n/**********found**********/\n    while (___1___)\n"
                                         "    {\n/**********found**********/\n        s = s + ___2___;\n"
                                         "        n = n / 10;\n    }\n    return s;\n}\n");

// A compile-and-run service that ends each run when the test says so, with the outcome the test gives.
class HeldRun : public desk::editor::CodeService
{
  public:
    QStringList started;
    QList<desk::editor::Mark> marks(const QString &, const QString &) const override { return {}; }
    bool start(const desk::editor::RunRequest &request) override
    {
        if (m_busy) {
            return false;
        }
        started << request.fileName;
        m_busy = true;
        return true;
    }
    void stop() override {}
    bool busy() const override { return m_busy; }
    void finish(const desk::editor::RunOutcome &outcome)
    {
        m_busy = false;
        Q_EMIT finished(outcome);
    }

  private:
    bool m_busy = false;
};

// What a failed compile of fileName came to: one error on line with a long message, and a long output.
desk::editor::RunOutcome failedRun(const QString &fileName, int line, const QString &message)
{
    desk::editor::RunOutcome o;
    o.stage = desk::editor::RunOutcome::Stage::Failed;
    o.fileName = fileName;
    desk::editor::Diagnostic d;
    d.line = line;
    d.column = 5;
    d.text = message;
    o.diagnostics << d;
    for (int i = 1; i <= 200; ++i) {
        o.standardOutput += QStringLiteral("第%1行输出\n").arg(i);
    }
    o.summary = QStringLiteral("编译失败：") + fileName;
    return o;
}

} // namespace

class EditorTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    QString folder;
    std::unique_ptr<grading::editor::EditorRun> service;
    std::unique_ptr<HeldRun> held;
    QPointer<desk::ui::FrmEditor> window;

    platform::ScriptedDialogs &dlg() { return env->dialogs(); }
    QString path(const QString &name) const { return folder + QLatin1Char('/') + name; }

    desk::ui::FrmEditor *open(const grading::runner::Settings &settings = grading::editor::editorSettings())
    {
        service = std::make_unique<grading::editor::EditorRun>(
            folder,
            QHash<QString, QString>{{QStringLiteral("BLANK1.C"), QStringLiteral("found")},
                                    {QStringLiteral("MODI1.C"), QStringLiteral("found")}},
            settings);
        window = new desk::ui::FrmEditor(
            folder, {QStringLiteral("BLANK1.C"), QStringLiteral("MODI1.C"), QStringLiteral("PROG1.C")}, *service);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return window;
    }
    QsciScintilla *edit(const QString &name) const { return window->editorOf(name); }

    // The window on a service whose runs the test ends.
    HeldRun &openHeld()
    {
        held = std::make_unique<HeldRun>();
        window = new desk::ui::FrmEditor(
            folder, {QStringLiteral("BLANK1.C"), QStringLiteral("MODI1.C"), QStringLiteral("PROG1.C")}, *held);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return *held;
    }

  private Q_SLOTS:
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        folder = env->root() + QStringLiteral("/exam");
        QVERIFY(QDir().mkpath(folder));
        TestEnv::writeFile(path(QStringLiteral("BLANK1.C")), dosBytes(blankText));
        TestEnv::writeFile(path(QStringLiteral("MODI1.C")),
                           dosBytes(QStringLiteral("/* 修改 */\n/**********found**********/\nint a = 1\n")));
        TestEnv::writeFile(path(QStringLiteral("PROG1.C")), "int main(void)\n{\n    return 0;\n}\n");
    }

    void cleanup()
    {
        QVERIFY2(dlg().answers.empty() && dlg().inputs.empty(), "an answer queued for a box that never came");
        if (window) {
            // Changes a test left are given up without a question.
            for (const QString &name : window->unsavedFiles()) {
                Q_UNUSED(name);
                dlg().queueAnswer(platform::Dialogs::Answer::No);
            }
            window->close();
        }
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        service.reset();
        held.reset();
        env.reset();
    }

    // The files open as tabs, decoded from GBK; an edit (typed, and Chinese through the input method) marks the tab
    // and the title, and Ctrl+S writes GBK with the file's own CR LF line ends.
    void editAndSaveKeepsGbkAndLineEnds()
    {
        open();
        QCOMPARE(window->tabFiles->count(), 3);
        QCOMPARE(window->tabFiles->tabText(0), QStringLiteral("BLANK1.C"));
        QCOMPARE(edit(QStringLiteral("BLANK1.C"))->text(), blankText);
        QVERIFY(!window->isWindowModified());
        QVERIFY(window->windowTitle().contains(QStringLiteral("BLANK1.C")));

        QsciScintilla *e = edit(QStringLiteral("BLANK1.C"));
        e->setFocus();
        e->setCursorPosition(4, 14); // after "int s = 0;" on line 5
        QTest::keyClicks(e, QStringLiteral(" /* "));
        QInputMethodEvent chinese;
        chinese.setCommitString(QStringLiteral("和"));
        QApplication::sendEvent(e, &chinese);
        QTest::keyClicks(e, QStringLiteral(" */"));
        QString expected = blankText;
        expected.replace(QStringLiteral("int s = 0;\n"), QStringLiteral("int s = 0; /* 和 */\n"));
        QCOMPARE(e->text(), expected);
        QCOMPARE(window->tabFiles->tabText(0), QStringLiteral("BLANK1.C*"));
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->unsavedFiles(), QStringList{QStringLiteral("BLANK1.C")});

        QSignalSpy saved(window.data(), &desk::ui::FrmEditor::saved);
        QCOMPARE(window->mnuSave->shortcut(), QKeySequence(QKeySequence::Save));
        window->mnuSave->trigger();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(TestEnv::readFile(path(QStringLiteral("BLANK1.C"))), dosBytes(expected));
        QCOMPARE(window->tabFiles->tabText(0), QStringLiteral("BLANK1.C"));
        QVERIFY(!window->isWindowModified());
        QVERIFY(window->unsavedFiles().isEmpty());

        // Undo brings the text back, and the file is unsaved again.
        window->mnuUndo->trigger();
        QVERIFY(e->text() != expected);
        QVERIFY(window->isWindowModified());
    }

    // A character GBK cannot hold: the save is refused with its line, the file stays, the character is selected.
    void characterWithoutGbkFormIsNotSaved()
    {
        open();
        QsciScintilla *e = edit(QStringLiteral("MODI1.C"));
        window->showFile(QStringLiteral("MODI1.C"));
        e->setCursorPosition(2, 9);
        e->insert(QStringLiteral("; /* 😀 */"));
        const QByteArray before = TestEnv::readFile(path(QStringLiteral("MODI1.C")));
        dlg().queueAnswer(platform::Dialogs::Answer::Ok);
        QVERIFY(!window->saveCurrent());
        QCOMPARE(dlg().shown.size(), 1);
        QVERIFY2(dlg().shown[0].text.contains(QStringLiteral("第3行第15列")), qPrintable(dlg().shown[0].text));
        QCOMPARE(dlg().shown[0].caption, QStringLiteral("信息提示"));
        QCOMPARE(TestEnv::readFile(path(QStringLiteral("MODI1.C"))), before);
        QCOMPARE(e->selectedText(), QStringLiteral("😀"));
        QCOMPARE(window->unsavedFiles(), QStringList{QStringLiteral("MODI1.C")});
    }

    // A file changed by another program is offered for reloading once; declined, the editor's text stays and
    // the question is not asked again for that change.
    void reloadAfterOutsideChange_data()
    {
        QTest::addColumn<bool>("reload");
        QTest::newRow("reloaded") << true;
        QTest::newRow("kept") << false;
    }
    void reloadAfterOutsideChange()
    {
        QFETCH(bool, reload);
        open();
        window->checkDiskChanges(); // nothing changed: no question
        const QString outside = QStringLiteral("/* 另一个编辑器 */\nint b;\n");
        TestEnv::writeFile(path(QStringLiteral("PROG1.C")), dosBytes(outside));
        dlg().queueAnswer(reload ? platform::Dialogs::Answer::Yes : platform::Dialogs::Answer::No);
        window->checkDiskChanges();
        QCOMPARE(dlg().shown.size(), 1);
        QCOMPARE(dlg().shown[0].text, QStringLiteral("PROG1.C 已被其他程序修改。是否重新载入？"));
        QCOMPARE(window->currentFile(), QStringLiteral("PROG1.C"));
        QsciScintilla *e = edit(QStringLiteral("PROG1.C"));
        QCOMPARE(e->text(), reload ? outside : QStringLiteral("int main(void)\n{\n    return 0;\n}\n"));
        QVERIFY(!window->isWindowModified());
        window->checkDiskChanges();
        QCOMPARE(dlg().shown.size(), 1);
        if (reload) {
            // Saved again with the line ends the file has now.
            e->append(QStringLiteral("int c;\n"));
            QVERIFY(window->saveCurrent());
            QCOMPARE(TestEnv::readFile(path(QStringLiteral("PROG1.C"))),
                     dosBytes(outside + QStringLiteral("int c;\n")));
        }
    }

    // Closing with changes asks for each changed file: Cancel keeps the window, No gives the change up, Yes saves.
    void closeWithChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel") << int(platform::Dialogs::Answer::Cancel);
        QTest::newRow("no") << int(platform::Dialogs::Answer::No);
        QTest::newRow("yes") << int(platform::Dialogs::Answer::Yes);
    }
    void closeWithChanges()
    {
        QFETCH(int, answer);
        open();
        QSignalSpy closed(window.data(), &desk::ui::FrmEditor::closed);
        edit(QStringLiteral("PROG1.C"))->setText(QStringLiteral("int x;\n"));
        const QByteArray before = TestEnv::readFile(path(QStringLiteral("PROG1.C")));
        dlg().queueAnswer(platform::Dialogs::Answer(answer));
        window->close();
        QCOMPARE(dlg().shown.size(), 1);
        QCOMPARE(dlg().shown[0].text, QStringLiteral("PROG1.C 已修改，是否保存？"));
        QCOMPARE(dlg().shown[0].buttons, platform::Dialogs::Buttons::YesNoCancel);
        const bool cancelled = answer == int(platform::Dialogs::Answer::Cancel);
        QCOMPARE(closed.size(), cancelled ? 0 : 1);
        QCOMPARE(bool(window) && window->isVisible(), cancelled);
        QCOMPARE(TestEnv::readFile(path(QStringLiteral("PROG1.C"))),
                 answer == int(platform::Dialogs::Answer::Yes) ? QByteArray("int x;\n") : before);
    }

    // The answer lines and blanks are marked and listed; F3 goes from one to the next, stopping once at an answer
    // line with a blank and selecting the blank so that typing fills it; a filled blank leaves the list.
    void marksAndNextMark()
    {
        open();
        QCOMPARE(window->lstMarks->count(), 4);
        QCOMPARE(window->lstMarks->item(0)->text(), QStringLiteral("第7行  第1处答案行"));
        QCOMPARE(window->lstMarks->item(1)->text(), QStringLiteral("第7行  待填空 ___1___"));
        QsciScintilla *e = edit(QStringLiteral("BLANK1.C"));
        QCOMPARE(window->mnuNextMark->shortcut(), QKeySequence(Qt::Key_F3));
        window->mnuNextMark->trigger();
        QCOMPARE(cursorLine(e), 7);
        QCOMPARE(e->selectedText(), QStringLiteral("___1___"));
        QTest::keyClicks(e, QStringLiteral("n > 0"));
        QVERIFY(e->text().contains(QStringLiteral("    while (n > 0)\n")));
        QCOMPARE(window->lstMarks->count(), 3);
        window->mnuNextMark->trigger();
        QCOMPARE(cursorLine(e), 10);
        QCOMPARE(e->selectedText(), QStringLiteral("___2___"));
        window->mnuNextMark->trigger(); // after the last one: the first again, an answer line without a blank now
        QCOMPARE(cursorLine(e), 7);
        QVERIFY(!e->hasSelectedText());
        // A click in the list jumps there too.
        QTest::mouseClick(window->lstMarks->viewport(), Qt::LeftButton, {},
                          window->lstMarks->visualItemRect(window->lstMarks->item(2)).center());
        QCOMPARE(cursorLine(e), 10);
    }

    void findAndReplace()
    {
        open();
        window->showFile(QStringLiteral("BLANK1.C"));
        window->mnuFind->trigger();
        QVERIFY(window->findBar->isVisible());
        window->txtFind->setText(QStringLiteral("n / 10"));
        QVERIFY(window->findNext());
        QCOMPARE(edit(QStringLiteral("BLANK1.C"))->selectedText(), QStringLiteral("n / 10"));
        window->txtFind->setText(QStringLiteral("s = "));
        window->txtReplace->setText(QStringLiteral("s= "));
        QCOMPARE(window->replaceAll(), 2);
        QVERIFY(edit(QStringLiteral("BLANK1.C"))->text().contains(QStringLiteral("int s= 0;")));
        QVERIFY(!edit(QStringLiteral("BLANK1.C"))->text().contains(QStringLiteral("s = ")));
        window->txtFind->setText(QStringLiteral("nowhere"));
        QVERIFY(!window->findNext());
        QVERIFY(window->labStatus->text().contains(QStringLiteral("找不到")));
    }

    // Esc in the find bar closes it and the code has the focus again.
    void escapeClosesTheFindBar()
    {
        open();
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(window->isActiveWindow());
        window->mnuFind->trigger();
        QVERIFY(window->findBar->isVisible());
        QTRY_VERIFY(window->txtFind->hasFocus());
        QTest::keyClick(window->txtFind, Qt::Key_Escape);
        QVERIFY(!window->findBar->isVisible());
        QTRY_VERIFY(edit(QStringLiteral("BLANK1.C"))->hasFocus());
    }

    // Undo and redo by their keys in the code: Ctrl+Z, then Ctrl+Y or Ctrl+Shift+Z.
    void redoKeys_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Y") << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    void redoKeys()
    {
        QFETCH(int, modifiers);
        open();
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(window->isActiveWindow());
        QsciScintilla *e = edit(QStringLiteral("PROG1.C"));
        window->showFile(QStringLiteral("PROG1.C"));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        e->setCursorPosition(0, 0);
        QTest::keyClicks(e, QStringLiteral("x"));
        const QString typed = e->text();
        QVERIFY(typed.startsWith(QLatin1Char('x')));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!e->text().startsWith(QLatin1Char('x')));
        QTest::keyClick(e, modifiers & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(e->text(), typed);
    }

    // The message list, the output and the status line belong to the file shown: a run's outcome goes to its
    // file even when another one is shown meanwhile; the output shows its end; the source line stays in view
    // beside a long message.
    void panesBelongToTheFileShown()
    {
        HeldRun &run = openHeld();
        window->resize(1000, 720);
        window->showFile(QStringLiteral("BLANK1.C"));
        window->compileAndRun();
        QCOMPARE(run.started, QStringList{QStringLiteral("BLANK1.C")});
        const QString longMessage = QStringLiteral("implicit declaration of function 'prinft'; did you mean "
                                                   "'printf'? ") +
                                    QString(QStringLiteral("very long message ")).repeated(10);
        run.finish(failedRun(QStringLiteral("BLANK1.C"), 7, longMessage));
        QCOMPARE(window->lstMessages->topLevelItemCount(), 1);
        QCOMPARE(window->lstMessages->topLevelItem(0)->text(3), QStringLiteral("while (___1___)"));
        QCOMPARE(window->labStatus->text(), QStringLiteral("编译失败：BLANK1.C"));
        // The source line is in view, the message takes what is left.
        QHeaderView *header = window->lstMessages->header();
        const int sourceLeft = header->sectionViewportPosition(3);
        QVERIFY2(sourceLeft >= 0 && sourceLeft + header->sectionSize(3) <= window->lstMessages->viewport()->width(),
                 qPrintable(QStringLiteral("%1 + %2 > %3")
                                .arg(sourceLeft)
                                .arg(header->sectionSize(3))
                                .arg(window->lstMessages->viewport()->width())));
        // The output pane follows the end of the output.
        QScrollBar *scroll = window->txtOutput->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        QTRY_COMPARE(scroll->value(), scroll->maximum());
        const QString blankOutput = window->txtOutput->toPlainText();
        QVERIFY(blankOutput.contains(QStringLiteral("第200行输出")));

        // Another file: its own (empty) panes.
        window->showFile(QStringLiteral("MODI1.C"));
        QCOMPARE(window->lstMessages->topLevelItemCount(), 0);
        QVERIFY(window->txtOutput->toPlainText().isEmpty());
        QVERIFY(window->labStatus->text().isEmpty());
        // A run of MODI1.C ends while BLANK1.C is shown: it stays out of BLANK1.C's panes.
        window->compileAndRun();
        window->showFile(QStringLiteral("BLANK1.C"));
        run.finish(failedRun(QStringLiteral("MODI1.C"), 3, QStringLiteral("expected ';'")));
        QCOMPARE(window->lstMessages->topLevelItemCount(), 1);
        QCOMPARE(window->lstMessages->topLevelItem(0)->text(0), QStringLiteral("BLANK1.C 第7行"));
        QCOMPARE(window->txtOutput->toPlainText(), blankOutput);
        QCOMPARE(window->labStatus->text(), QStringLiteral("编译失败：BLANK1.C"));
        window->showFile(QStringLiteral("MODI1.C"));
        QCOMPARE(window->lstMessages->topLevelItemCount(), 1);
        QCOMPARE(window->lstMessages->topLevelItem(0)->text(0), QStringLiteral("MODI1.C 第3行"));
        QCOMPARE(window->labStatus->text(), QStringLiteral("编译失败：MODI1.C"));
        // A click on a message jumps in the file shown.
        edit(QStringLiteral("MODI1.C"))->setCursorPosition(0, 0);
        QTest::mouseClick(window->lstMessages->viewport(), Qt::LeftButton, {},
                          window->lstMessages->visualItemRect(window->lstMessages->topLevelItem(0)).center());
        QCOMPARE(window->currentFile(), QStringLiteral("MODI1.C"));
        QCOMPARE(cursorLine(edit(QStringLiteral("MODI1.C"))), 3);
    }

    // F9 saves, compiles and runs aside; an error is listed with its source line, a click jumps to it; the fixed
    // program runs with the typed input.
    void compileErrorJumpsToItsLine()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        open();
        window->showFile(QStringLiteral("PROG1.C"));
        QsciScintilla *e = edit(QStringLiteral("PROG1.C"));
        e->setText(QStringLiteral("#include <stdio.h>\n/* 读两个数 */\nint main(void)\n{\n    int a, b;\n"
                                  "    scanf(\"%d%d\", &a, &b);\n    printf(\"%d\\n\", a * b)\n    return 0;\n}\n"));
        QSignalSpy ran(window.data(), &desk::ui::FrmEditor::ran);
        QCOMPARE(window->mnuRun->shortcut(), QKeySequence(Qt::Key_F9));
        QTest::mouseClick(window->cmdRun, Qt::LeftButton);
        QVERIFY(!window->cmdRun->isEnabled());
        QVERIFY(window->cmdStop->isEnabled());
        QVERIFY(ran.wait(60000));
        QVERIFY(window->cmdRun->isEnabled());
        QCOMPARE(TestEnv::readFile(path(QStringLiteral("PROG1.C"))), platform::gbk::encode(e->text()));
        QVERIFY(window->lstMessages->topLevelItemCount() > 0);
        QTreeWidgetItem *first = window->lstMessages->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("PROG1.C 第7行"));
        QCOMPARE(first->text(1), QStringLiteral("错误"));
        QCOMPARE(first->text(3), QStringLiteral("printf(\"%d\\n\", a * b)"));
        QVERIFY(window->labStatus->text().startsWith(QStringLiteral("编译失败")));
        e->setCursorPosition(0, 0);
        QTest::mouseClick(window->lstMessages->viewport(), Qt::LeftButton, {},
                          window->lstMessages->visualItemRect(first).center());
        QCOMPARE(cursorLine(e), 7);

        e->setText(e->text().replace(QStringLiteral("a * b)\n"), QStringLiteral("a * b);\n")));
        window->txtInput->setPlainText(QStringLiteral("6 7"));
        window->mnuRun->trigger();
        QVERIFY(ran.wait(60000));
        QCOMPARE(window->lstMessages->topLevelItemCount(), 0);
        QVERIFY2(window->txtOutput->toPlainText().startsWith(QStringLiteral("42\n")),
                 qPrintable(window->txtOutput->toPlainText()));
        QVERIFY(window->labStatus->text().contains(QStringLiteral("返回值 0")));
    }

    // A compile error names its file and has its Chinese explanation right below, where a click jumps to the line
    // too; the input box says what it is for, and a program that read it empty is told so.
    void compileErrorExplainedAndEmptyInputNoted()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        open();
        window->showFile(QStringLiteral("PROG1.C"));
        QsciScintilla *e = edit(QStringLiteral("PROG1.C"));
        e->setText(QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    int a = 0；\n    scanf(\"%d\", &a);\n"
                                  "    printf(\"a=%d\\n\", a);\n    return 0;\n}\n"));
        QSignalSpy ran(window.data(), &desk::ui::FrmEditor::ran);
        QTest::mouseClick(window->cmdRun, Qt::LeftButton);
        QVERIFY(ran.wait(60000));
        QVERIFY(window->lstMessages->topLevelItemCount() > 0);
        QTreeWidgetItem *first = window->lstMessages->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("PROG1.C 第4行"));
        QVERIFY2(first->text(2).startsWith(QLatin1String("stray")), qPrintable(first->text(2)));
        QCOMPARE(first->childCount(), 1);
        QTreeWidgetItem *explanation = first->child(0);
        QVERIFY2(explanation->text(0).startsWith(QStringLiteral("提示：第14列的“；”是中文（全角）符号")),
                 qPrintable(explanation->text(0)));
        QVERIFY(explanation->isFirstColumnSpanned());
        const QRect shown = window->lstMessages->visualItemRect(explanation);
        QVERIFY(shown.isValid());
        e->setCursorPosition(0, 0);
        QTest::mouseClick(window->lstMessages->viewport(), Qt::LeftButton, {}, shown.center());
        QCOMPARE(cursorLine(e), 4);

        QCOMPARE(window->txtInput->placeholderText(), QStringLiteral("程序运行时从这里读取输入（scanf）…"));
        e->setText(e->text().replace(QStringLiteral("0；"), QStringLiteral("0;")));
        window->txtInput->clear();
        window->mnuRun->trigger();
        QVERIFY(ran.wait(60000));
        QCOMPARE(window->lstMessages->topLevelItemCount(), 0);
        QVERIFY2(window->labStatus->text().contains(QStringLiteral("程序在等待输入")),
                 qPrintable(window->labStatus->text()));
        QVERIFY2(window->txtOutput->toPlainText().endsWith(QStringLiteral(
                     "程序在等待输入，但输入框是空的\n提示：scanf、getchar 等读到的是输入结束，变量没有得到输入的"
                     "值，运行结果不可信：请先在输入框中填好程序要读的数据，再编译运行")),
                 qPrintable(window->txtOutput->toPlainText()));
    }

    // A program that crashes shows what it printed before, and why it probably crashed.
    void crashKeepsOutputAndExplains()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        open();
        window->showFile(QStringLiteral("PROG1.C"));
        edit(QStringLiteral("PROG1.C"))
            ->setText(QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    int *p = NULL;\n"
                                     "    printf(\"开始\");\n    *p = 1;\n    return 0;\n}\n"));
        QSignalSpy ran(window.data(), &desk::ui::FrmEditor::ran);
        window->compileAndRun();
        QVERIFY(ran.wait(60000));
        const QString output = window->txtOutput->toPlainText();
        QVERIFY2(output.startsWith(QStringLiteral("开始\n—— 程序异常终止")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("\n提示：段错误")), qPrintable(output));
    }

    // A program that never ends: the stop button ends it; left alone it ends at the time limit with "运行超时".
    void endlessProgram_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stopped") << true;
        QTest::newRow("time limit") << false;
    }
    void endlessProgram()
    {
        QFETCH(bool, stop);
        SKIP_UNLESS_PROGRAMS_RUN();
        grading::runner::Settings s = grading::editor::editorSettings();
        s.run.wallMs = stop ? 60000 : 1500;
        s.run.cpuSeconds = stop ? 60 : 1;
        open(s);
        window->showFile(QStringLiteral("PROG1.C"));
        edit(QStringLiteral("PROG1.C"))->setText(QStringLiteral("int main(void)\n{\n    for (;;) { }\n}\n"));
        QSignalSpy ran(window.data(), &desk::ui::FrmEditor::ran);
        window->compileAndRun();
        if (stop) {
            QTest::qWait(1000);
            QTest::mouseClick(window->cmdStop, Qt::LeftButton);
        }
        QVERIFY(ran.wait(30000));
        QCOMPARE(window->labStatus->text(), stop ? QStringLiteral("已停止") : QStringLiteral("运行超时"));
        QVERIFY(window->txtOutput->toPlainText().contains(window->labStatus->text()));
        QVERIFY(!window->cmdStop->isEnabled());
    }

    // The check's window: the warnings listed; "返回修改" stops the hand-in, "继续交卷" lets it go on.
    void handInCheckWindow_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("back") << false;
        QTest::newRow("go on") << true;
    }
    void handInCheckWindow()
    {
        QFETCH(bool, goOn);
        const QStringList warnings = {
            QStringLiteral("BLANK1.C 有未保存的修改"),
            QStringLiteral("考生文件夹中没有 OUT.DAT：请编译运行 PROG1.C，由程序写出 OUT.DAT")};
        bool result = !goOn;
        QTimer::singleShot(0, this, [&] {
            auto *check = qobject_cast<desk::ui::FrmHandInCheck *>(QApplication::activeModalWidget());
            QVERIFY(check);
            QCOMPARE(check->lstWarnings->count(), 2);
            QCOMPARE(check->lstWarnings->item(1)->text(), warnings[1]);
            QCOMPARE(check->cmdBack->text(), QStringLiteral("返回修改"));
            QCOMPARE(check->cmdGoOn->text(), QStringLiteral("继续交卷"));
            QTest::mouseClick(goOn ? check->cmdGoOn : check->cmdBack, Qt::LeftButton);
        });
        result = desk::ui::confirmHandIn(warnings);
        QCOMPARE(result, goOn);
        // Nothing to warn about: no window, the hand-in goes on.
        QVERIFY(desk::ui::confirmHandIn({}));
    }
};

QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
