// The practice window as the candidate uses it: choosing a type and a set opens the editor on that question's
// program in the practice folder; "评分" saves the editor's changes and shows the question's results page (full
// marks for the reference answer, the error lines for a wrong one) and records the attempt as practice; "再做一次",
// "评析", "下一道未掌握的题"; the notice window's "专项练习" leads to practice and back.
#include "Checks.h"
#include "Programs.h"
#include "TestEnv.h"
#include "Windows.h"

#include "app/ExamSession.h"
#include "desk/widgets/FrmEditor.h"
#include "grading/EditorRun.h"
#include "history/widgets/FrmPractice.h"
#include "paper/BankPacker.h"
#include "paper/QuestionSet.h"
#include "paper/widgets/frmSplashNote.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/PictureButton.h"
#include "review/widgets/frmConstrue.h"
#include "startup/ExamState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace zelt;
using namespace zelt::history::ui;
using namespace zelt::history;

namespace
{

// Turns each CRLF pair into LF so text read from GBK files on disk compares equal to editor text.
// A lone CR is left as it is. The argument is taken by value, so the caller's string is unchanged.
QString lf(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The lines set 1's design question expects in OUT.DAT, one per group.
QStringList set1Groups()
{
    // Reads the group file from the source bank folder, not from the packed zip, so the expected
    // lines do not depend on packing.
    QFile f(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC001/prog/dfd.txt"));
    // If the file cannot be opened the list is empty. A caller that checks the group count, such
    // as the four-group check in designFeedbackShowsExpectedAndWritten, then fails there rather
    // than here.
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList groups;
    // Records are separated by "###" after trimming outer whitespace, and the fields of each
    // record by "@@@". value(2) takes the third field, or an empty string when a record has fewer
    // than three fields. For example "a@@@b@@@#1:x;" yields "#1:x;".
    for (const QString &record : QString::fromUtf8(f.readAll()).trimmed().split(QStringLiteral("###"))) {
        groups.append(record.split(QStringLiteral("@@@")).value(2));
    }
    return groups;
}

// A program that writes lines into OUT.DAT and nothing else.
QString writingProgram(const QStringList &lines)
{
    // Builds a C program with one fputs call per line, written to OUT.DAT in the working
    // directory. Each line is pasted inside a C string literal as it is, so any line containing a
    // double quote or backslash must already be escaped.
    QString text = QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    FILE *f = fopen(\"OUT.DAT\", \"w\");\n");
    for (const QString &line : lines) {
        // The C++ "\\n" puts the two characters backslash and n into the source, which C reads as
        // a newline. {"#1:x;"} becomes `fputs("#1:x;\n", f);`.
        text += QStringLiteral("    fputs(\"") + line + QStringLiteral("\\n\", f);\n");
    }
    return text + QStringLiteral("    fclose(f);\n    return 0;\n}\n");
}

// Where a control is in its window.
QRect placeOf(const QWidget *w)
{
    // Maps the widget's origin into the top-level window's coordinates. A move caused by any
    // ancestor layout, not only the direct parent, then changes the rectangle.
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

// Each test gets a fresh TestEnv and the two packed banks from init. The recorded attempts and the
// notebook are cleared before every test, so counts such as recorded.size() start at zero.
class PracticeWindowTest : public QObject
{
    Q_OBJECT

  private:
    // Temporary environment rebuilt by init. cleanup passes it to the window teardown before
    // resetting it, so that teardown never sees a destroyed TestEnv.
    std::unique_ptr<TestEnv> env;
    // Holds only TC001.zip and TC004.zip. Sets 2 and 7 are absent on purpose, for unopenableSet
    // and explanationOfAnyQuestion.
    QString bankDir;
    // Every ExamRecord passed to the record hook of newWindow, in call order. One grading is
    // expected to add exactly one entry.
    QList<ExamRecord> recorded;
    // Handed out by the notebook hook each time the window asks. Entries assigned after the window
    // exists are therefore seen at the next call, which nextUnmastered relies on.
    QList<NotebookEntry> notebook;

    // Builds the window with a fixed candidate, the packed bank and a practice work root under the
    // environment. The window is shown before it is returned, so visibility checks in the tests
    // are meaningful.
    std::unique_ptr<history::ui::FrmPractice> newWindow()
    {
        history::ui::PracticeSupport s;
        s.candidate = {QStringLiteral("240100010001"), QStringLiteral("李四")};
        s.bankFolder = bankDir;
        s.workRoot = env->root() + QStringLiteral("/practice");
        // Captures this and copies notebook at call time, not at construction.
        s.notebook = [this] { return notebook; };
        s.record = [this](const ExamRecord &a) {
            recorded.append(a);
            // An empty string stands for a stored attempt. recordFailureIsShown shows that a
            // non-empty string is displayed as the reason it was not recorded.
            return QString();
        };
        auto w = std::make_unique<history::ui::FrmPractice>(s);
        w->show();
        return w;
    }

    // question is 1-based (1 fill-in, 2 correction, 3 design) and is mapped to index question-1 of
    // optType. The click lands 4 pixels from the left at mid height, on the indicator side of the
    // radio button. The type and the set must both be chosen before cmdStart is clicked.
    static void choose(history::ui::FrmPractice &w, int question, int set)
    {
        QTest::mouseClick(w.optType[std::size_t(question - 1)], Qt::LeftButton, {},
                          QPoint(4, w.optType[std::size_t(question - 1)]->height() / 2));
        w.spnSet->setValue(set);
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    }

    // The reference answer of the round's question as packed (GBK decoded).
    static QString referenceText(const history::ui::FrmPractice &w)
    {
        // Takes the first TestDA path of the round's question set and maps it to the host file
        // system before GBK decoding. A round must be open.
        return platform::gbk::decode(TestEnv::readFile(TestEnv::host(w.round()->questionSet()->TestDA().first())));
    }

  private Q_SLOTS:
    // The look is applied once before any window exists, so sizes and layouts in every test come
    // from the same style.
    void initTestCase() { platform::ui::applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        bankDir = env->root() + QStringLiteral("/bank");
        // Packs the source bank folders into zips in the same form the window reads.
        // VERIFY_SUCCEEDS stops the test in init if packing fails.
        VERIFY_SUCCEEDS(paper::bank::packBank(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC001"),
                                              bankDir + QStringLiteral("/TC001.zip")));
        VERIFY_SUCCEEDS(paper::bank::packBank(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC004"),
                                              bankDir + QStringLiteral("/TC004.zip")));
        recorded.clear();
        notebook.clear();
    }

    void cleanup()
    {
        // The window teardown runs while env still exists; only then is the environment destroyed.
        testsupport::endWindowTest(*env, testsupport::Takedown::EditorsOnly);
        env.reset();
    }

    // Rows are question type, set, the one program file the editor should open, and the type name
    // expected in the question label.
    void startOpensEditorOnTheQuestion_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::newRow("set 1 fill-in") << 1 << 1 << "BLANK1.C"
                                       << "程序填空";
        QTest::newRow("set 4 correction") << 2 << 4 << "MODI1.C"
                                          << "程序修改";
        QTest::newRow("set 4 design") << 3 << 4 << "PROG1.C"
                                      << "程序设计";
    }

    void startOpensEditorOnTheQuestion()
    {
        QFETCH(int, question);
        QFETCH(int, set);
        QFETCH(QString, file);
        QFETCH(QString, type);
        auto w = newWindow();
        // Before any round exists, grading is disabled.
        QVERIFY(!w->cmdGrade->isEnabled());
        choose(*w, question, set);
        QVERIFY(w->round());
        desk::ui::FrmEditor *editor = w->editor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->currentFile(), file);
        // Only the chosen question's program is opened, not the other files of the set.
        QCOMPARE(editor->tabFiles->count(), 1); // just this question's program
        const QString onDisk = w->round()->workFolder() + QLatin1Char('/') + file;
        // The editor holds exactly the GBK-decoded file from the round's working folder, compared
        // after line-ending normalisation.
        QCOMPARE(lf(editor->editorOf(file)->text()), lf(platform::gbk::decode(TestEnv::readFile(onDisk))));
        // Practice must work outside the examinee folder used by the real exam.
        QVERIFY(!w->round()->workFolder().startsWith(TestEnv::host(platform::fixed::examineeFolder())));
        QVERIFY(w->labQuestion->text().contains(QStringLiteral("第%1套").arg(set)));
        QVERIFY(w->labQuestion->text().contains(type));
        QVERIFY(!w->RichTM->toPlainText().trimmed().isEmpty());
        // The question pane shows the round's question text, ignoring line endings and outer
        // whitespace.
        QCOMPARE(lf(w->RichTM->toPlainText()).trimmed(), lf(w->round()->questionText()).trimmed());
        QVERIFY(w->cmdGrade->isEnabled());
        // No score is shown until the first grading.
        QVERIFY(w->labScore->text().isEmpty());
    }

    void gradeShowsThePage_data()
    {
        // An empty string leaves the reference answer untouched. Marks are out of the 30 shown for
        // this fill-in question; one wrong blank leaves 20 in the second row.
        QTest::addColumn<QString>("firstAnswer"); // the line put at the first answer place; "" keeps the reference
        QTest::addColumn<int>("marks");
        QTest::addColumn<QStringList>("errorLines");
        QTest::newRow("reference answer") << QString() << 30 << QStringList{};
        QTest::newRow("first blank wrong")
            << QStringLiteral("    while (n < 0)") << 20
            << QStringList{"第1处填空错误", "您做的答案是：  ", "while (n < 0)", "正确的答案是：  "};
    }

    void gradeShowsThePage()
    {
        QFETCH(QString, firstAnswer);
        QFETCH(int, marks);
        QFETCH(QStringList, errorLines);
        auto w = newWindow();
        choose(*w, 1, 1);
        QsciScintilla *edit = w->editor()->editorOf(QStringLiteral("BLANK1.C"));
        QVERIFY(edit);
        QString text = referenceText(*w);
        // Replaces the line right after the first line containing "found", the place of the first
        // answer. If "found" is at index k, line k+1 gets firstAnswer.
        if (!firstAnswer.isEmpty()) {
            QStringList lines = text.split(QStringLiteral("\r\n"));
            const qsizetype marker = lines.indexOf(QRegularExpression(QStringLiteral(".*found.*")));
            QVERIFY(marker >= 0);
            lines[marker + 1] = firstAnswer;
            text = lines.join(QStringLiteral("\r\n"));
        }
        // setText changes only the editor buffer, so the file on disk still holds the hand-out
        // until grading saves it.
        edit->setText(text); // typed, not saved
        QVERIFY(!w->editor()->unsavedFiles().isEmpty());

        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);

        // Saved before grading, graded at once, and shown as the results window shows the page.
        QVERIFY(w->editor()->unsavedFiles().isEmpty());
        // After the click the disk file holds the typed text, which shows grading saved before it
        // graded.
        QCOMPARE(lf(platform::gbk::decode(TestEnv::readFile(w->round()->workFolder() + QStringLiteral("/BLANK1.C")))),
                 lf(text));
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：30    考生得分：%1").arg(marks));
        QVERIFY(w->lastResult());
        // The error box shows the page's errorText exactly. Lines of errorLines are then checked
        // as substrings.
        QCOMPARE(lf(w->txtErrors->toPlainText()), lf(w->lastResult()->page.errorText));
        for (const QString &line : errorLines) {
            QVERIFY2(w->txtErrors->toPlainText().contains(line), qPrintable(line));
        }
        // The reference answer gives an empty box; a wrong blank gives a non-empty one.
        QCOMPARE(w->txtErrors->toPlainText().isEmpty(), errorLines.isEmpty());

        QCOMPARE(recorded.size(), 1);
        const ExamRecord &a = recorded.first();
        QCOMPARE(a.mode, Mode::Practice);
        QCOMPARE(a.set, 1);
        QCOMPARE(a.ticket, QStringLiteral("240100010001"));
        QCOMPARE(a.name, QStringLiteral("李四"));
        // A fill-in attempt fills only blank. modi, prog and total stay empty optionals.
        QVERIFY(a.blank && !a.modi && !a.prog && !a.total);
        QCOMPARE(int(*a.blank), marks);
        QCOMPARE(w->labRecorded->text(), QStringLiteral("本次练习已记入成绩记录。"));

        // Graded again without a change: another attempt, the same page.
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        QCOMPARE(recorded.size(), 2);
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：30    考生得分：%1").arg(marks));
    }

    // The design question: the reference program compiled and run in the editor writes its result file into the
    // working folder, and 评分 reads it there.
    void designQuestionRunInTheEditor()
    {
        // Skipped where C programs cannot be compiled and run.
        SKIP_UNLESS_PROGRAMS_RUN();
        auto w = newWindow();
        choose(*w, 3, 1);
        desk::ui::FrmEditor *editor = w->editor();
        QCOMPARE(editor->currentFile(), QStringLiteral("PROG1.C"));
        editor->editorOf(QStringLiteral("PROG1.C"))->setText(referenceText(*w));
        QSignalSpy ran(editor, &desk::ui::FrmEditor::ran);
        // The run signals ran when it is done, and the test waits up to 60 seconds for it.
        editor->compileAndRun();
        QVERIFY(ran.wait(60000));
        QVERIFY(QFileInfo::exists(w->round()->workFolder() + QStringLiteral("/OUT.DAT")));
        // The program ran in the working folder, so no result file appears in the examinee folder.
        QVERIFY(!QFileInfo::exists(TestEnv::host(platform::fixed::examineeFolder()) + QStringLiteral("/OUT.DAT")));
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        // Design grading finishes asynchronously, so grading() is polled until it turns false.
        QTRY_VERIFY_WITH_TIMEOUT(!w->grading(), 60000);
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：40    考生得分：40"));
        QVERIFY(w->txtErrors->toPlainText().isEmpty());
    }

    // The fault a student met: the function fixed and 评分 pressed without running it again, an OUT.DAT of the old
    // program in the folder. 评分 compiles and runs the program as it is now (the window stays usable, 评分 waits)
    // and grades what that run wrote.
    void designGradeRunsTheProgramAsItIsNow()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        auto w = newWindow();
        choose(*w, 3, 1);
        desk::ui::FrmEditor *editor = w->editor();
        QSignalSpy ran(editor, &desk::ui::FrmEditor::ran);
        editor->compileAndRun(); // the hand-out: its function does nothing
        QVERIFY(ran.wait(60000));
        const QString out = w->round()->workFolder() + QStringLiteral("/OUT.DAT");
        QVERIFY(QFileInfo::exists(out));
        QFile old(out);
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Backdates the OUT.DAT of the hand-out run by a minute, so the stale file is clearly
        // older than anything a new run writes.
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        old.close();
        // The fixed program is only in the editor; neither saved nor compiled.
        editor->editorOf(QStringLiteral("PROG1.C"))->setText(referenceText(*w)); // fixed, not saved, not run

        QSignalSpy ended(w.get(), &history::ui::FrmPractice::gradingEnded);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        // Right after the click, grading is in progress, 评分 and 再做一次 are disabled and the label
        // says the program is being compiled and run.
        QVERIFY(w->grading());
        QVERIFY(!w->cmdGrade->isEnabled());
        QVERIFY(!w->cmdRetry->isEnabled());
        QCOMPARE(w->labScore->text(), QStringLiteral("正在编译运行程序，运行结束后评分……"));
        QVERIFY(editor->unsavedFiles().isEmpty()); // saved before the run
        QVERIFY(ended.wait(60000));
        // Time from click to result, logged below next to a plain compile-and-run.
        const qint64 gradeTime = clock.elapsed();
        QVERIFY(!w->grading());
        QVERIFY(w->cmdGrade->isEnabled());
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：40    考生得分：40"));
        QVERIFY(w->txtErrors->toPlainText().isEmpty());
        QCOMPARE(recorded.size(), 1);
        // Full marks come from the new run, since the stale OUT.DAT came from a function that does
        // nothing.
        QCOMPARE(recorded.first().prog, std::optional<qint16>(40));

        // The student's wait is the compile-and-run itself.
        clock.restart();
        // The same compile-and-run without grading, used only for the timing log line; nothing is
        // asserted on it.
        grading::editor::runInFolder(w->round()->workFolder(), {QStringLiteral("PROG1.C"), QString()},
                                     grading::editor::editorSettings());
        qInfo("评分 from click to result: %lld ms; a plain compile-and-run: %lld ms", gradeTime, clock.elapsed());
    }

    // A program that does not compile is not graded: the candidate is told why, and nothing is recorded.
    void designGradeRefusedWhenItDoesNotCompile()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        auto w = newWindow();
        choose(*w, 3, 1);
        // Places the correct groups in OUT.DAT, joined with CRLF, so grading that read this file
        // would score. The test shows grading is refused instead.
        TestEnv::writeGbk(w->round()->workFolder() + QStringLiteral("/OUT.DAT"), set1Groups().join("\r\n"));
        w->editor()
            ->editorOf(QStringLiteral("PROG1.C"))
            ->setText(QStringLiteral("int main(void)\n{\n    return 0\n}\n"));
        // Answers the message box that reports the compile failure.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QSignalSpy ended(w.get(), &history::ui::FrmPractice::gradingEnded);
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        QVERIFY(ended.wait(60000));
        const QString said = env->dialogs().shown.last().text;
        QVERIFY2(said.startsWith(QStringLiteral("程序编译未通过")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("第3行：")), qPrintable(said));
        QVERIFY(said.contains(QStringLiteral("本次没有评分，也不记入成绩记录。")));
        QVERIFY(recorded.isEmpty());
        QVERIFY(!w->lastResult());
        // "未评分" replaces the score, and lastResult stays empty.
        QCOMPARE(w->labScore->text(), QStringLiteral("未评分"));
        QVERIFY(w->txtErrors->toPlainText().isEmpty());
        QVERIFY(w->cmdGrade->isEnabled());
    }

    // A failing group of the design question is shown with the line OUT.DAT should hold beside the line the program
    // wrote, the first differing character marked; the attempt keeps both for the notebook.
    void designFeedbackShowsExpectedAndWritten()
    {
        SKIP_UNLESS_PROGRAMS_RUN();
        auto w = newWindow();
        choose(*w, 3, 1);
        QStringList lines = set1Groups();
        // Set 1 has four groups; only the third is changed below.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[2], QStringLiteral("#3:a4b4c4x2y2z2;"));
        // The last digit changes from 2 to 3. "#3:a4b4c4x2y2z" is 14 characters long, so the
        // message says the difference starts at character 15. With one of four groups lost, the
        // score drops from 40 to 30.
        lines[2] = QStringLiteral("#3:a4b4c4x2y2z3;");
        w->editor()->editorOf(QStringLiteral("PROG1.C"))->setText(writingProgram(lines));
        QSignalSpy ended(w.get(), &history::ui::FrmPractice::gradingEnded);
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        QVERIFY(ended.wait(60000));
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：40    考生得分：30"));
        QCOMPARE(lf(w->txtErrors->toPlainText()).trimmed(),
                 QStringLiteral("第3组数据结果错误\n应写出的结果：  #3:a4b4c4x2y2z「2」;\n"
                                "程序写出的是：  #3:a4b4c4x2y2z「3」;\n（第15个字符起不同）"));
        QCOMPARE(recorded.size(), 1);
        // Index 2 is the third group. The point keeps the expected line as key and the written
        // line as answer.
        const PointRecord &missed = recorded.first().points.at(2);
        QVERIFY(!missed.earned);
        QCOMPARE(missed.key, QStringLiteral("#3:a4b4c4x2y2z2;"));
        QCOMPARE(missed.answer, QStringLiteral("#3:a4b4c4x2y2z3;"));
    }

    // The buttons and the result box stay where they are when the score, the errors and the record line fill in.
    void layoutStaysPutAsResultsAppear()
    {
        // No candidate is set. The record hook returns a long failure message, so labRecorded
        // fills with text long enough to wrap.
        history::ui::PracticeSupport s;
        s.bankFolder = bankDir;
        s.workRoot = env->root() + QStringLiteral("/practice");
        s.record = [](const ExamRecord &) {
            return QStringLiteral(
                "数据库文件被另一个程序锁定，请关闭其他正在使用成绩记录的程序后再试一次（database is locked）");
        };
        history::ui::FrmPractice w(s);
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Starts the round directly, set 1 and question 1, without the type buttons.
        w.startPractice({1, 1});
        // Gives the layout time to settle with the editor open before positions are taken.
        QTest::qWait(200); // laid out with the editor beside
        const QList<QWidget *> controls{w.cmdEdit,
                                        w.cmdGrade,
                                        w.cmdRetry,
                                        w.cmdConstrue,
                                        w.labScore,
                                        w.txtErrors,
                                        w.labRecorded,
                                        w.findChild<QGroupBox *>(QStringLiteral("fraResult")),
                                        w.findChild<QGroupBox *>(QStringLiteral("fraQuestion")),
                                        w.RichTM};
        QList<QRect> before;
        for (const QWidget *c : controls) {
            before.append(placeOf(c));
        }
        QTest::mouseClick(w.cmdGrade, Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(!w.labScore->text().isEmpty());
        QVERIFY(!w.txtErrors->toPlainText().isEmpty());
        // More than 40 characters makes sure the long failure text, not a short success line, is
        // in place when positions are compared.
        QVERIFY(w.labRecorded->text().size() > 40);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            // Each control keeps the exact rectangle it had before grading.
            QCOMPARE(placeOf(controls[i]), before[i]);
        }
    }

    // Leaving practice never drops typed text silently: a file that cannot be saved is named, and the candidate
    // tries again, gives the changes up or stays.
    void unsavableWorkKeepsTheWindowOpen()
    {
        auto w = newWindow();
        choose(*w, 1, 1);
        const QString file = w->round()->workFolder() + QStringLiteral("/BLANK1.C");
        const QByteArray handOut = TestEnv::readFile(file);
        // The emoji has no GBK form, so saving BLANK1.C fails.
        const QString typed = referenceText(*w) + QStringLiteral("/* \U0001F600 */\n"); // no GBK form
        w->editor()->editorOf(QStringLiteral("BLANK1.C"))->setText(typed);

        // Cancel answers the unsaved-files question by staying in the window.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Cancel);
        w->close();
        QVERIFY(w->isVisible());
        QVERIFY(w->editor());
        QCOMPARE(w->editor()->editorOf(QStringLiteral("BLANK1.C"))->text(), typed);
        const platform::ScriptedDialogs::Shown asked = env->dialogs().shown.last();
        QVERIFY2(asked.text.startsWith(QStringLiteral("以下文件未能保存：\nBLANK1.C：")), qPrintable(asked.text));
        // Yes retries saving, No gives the changes up and Cancel stays.
        QCOMPARE(asked.buttons, platform::Dialogs::Buttons::YesNoCancel);

        // Another question: the same question, and staying keeps this one.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Cancel);
        // Choosing another question asks the same question. Cancel keeps round {1,1} and the typed
        // text.
        choose(*w, 2, 4);
        QCOMPARE(w->round()->choice(), (PracticeChoice{1, 1}));
        QCOMPARE(w->editor()->editorOf(QStringLiteral("BLANK1.C"))->text(), typed);

        // 重试 asks again while the file still cannot be saved; 放弃修改 closes.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        const qsizetype shown = env->dialogs().shown.size();
        w->close();
        QCOMPARE(env->dialogs().shown.size(), shown + 2);
        QVERIFY(!w->isVisible());
        // Giving up leaves the hand-out on disk unchanged.
        QCOMPARE(TestEnv::readFile(file), handOut);
    }

    // "再练此题" with the program of an earlier round in the working folder asks where to start from.
    void againAsksWhereToStart()
    {
        {
            // The first window lives only in this block, so it is gone before the second one
            // opens. Its close leaves the typed program in the practice folder.
            auto first = newWindow();
            choose(*first, 1, 1);
            first->editor()->editorOf(QStringLiteral("BLANK1.C"))->setText(QStringLiteral("/* 上次的 */\n"));
            first->close();
        }
        auto w = newWindow();
        // Yes continues from the earlier program.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        w->startPractice({1, 1});
        QCOMPARE(env->dialogs().shown.size(), 1);
        const platform::ScriptedDialogs::Shown asked = env->dialogs().shown.last();
        QCOMPARE(asked.text,
                 QStringLiteral("练习文件夹中有你上次做这道题时的程序BLANK1.C。\n\n"
                                "选“是”接着上次的程序做；\n选“否”从题目原始文件重新开始（上次的程序将被替换）；\n"
                                "选“取消”不开始练习。"));
        QCOMPARE(asked.buttons, platform::Dialogs::Buttons::YesNoCancel);
        QCOMPARE(lf(w->editor()->editorOf(QStringLiteral("BLANK1.C"))->text()), QStringLiteral("/* 上次的 */\n"));

        // Cancel: the question practised stays as it was.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Cancel);
        // Cancel does not start again; the current round and editor text stay.
        w->startPractice({1, 1});
        QVERIFY(w->round());
        QCOMPARE(lf(w->editor()->editorOf(QStringLiteral("BLANK1.C"))->text()), QStringLiteral("/* 上次的 */\n"));

        // No: the hand-out; then there is nothing of an earlier round to ask about.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        // No restores the hand-out. After that the file no longer differs from it, so the next
        // start asks nothing.
        w->startPractice({1, 1});
        const QString handOut =
            platform::gbk::decode(TestEnv::readFile(w->round()->workFolder() + QStringLiteral("/BLANK1.C")));
        QVERIFY(!handOut.contains(QStringLiteral("上次的")));
        QCOMPARE(lf(w->editor()->editorOf(QStringLiteral("BLANK1.C"))->text()), lf(handOut));
        const qsizetype shown = env->dialogs().shown.size();
        w->startPractice({1, 1});
        // No new dialog was shown.
        QCOMPARE(env->dialogs().shown.size(), shown);
    }

    void recordFailureIsShown()
    {
        // A store that refuses: the grade is still shown, and the candidate is told it was not recorded.
        history::ui::PracticeSupport s;
        s.bankFolder = bankDir;
        s.workRoot = env->root() + QStringLiteral("/practice");
        s.record = [](const ExamRecord &) { return QStringLiteral("database is locked"); };
        // The window is never shown; grading still runs and sets the labels.
        history::ui::FrmPractice refusing(s);
        refusing.startPractice({1, 2});
        QTest::mouseClick(refusing.cmdGrade, Qt::LeftButton);
        // Set 1 question 2 graded as handed out scores 0 of 30.
        QCOMPARE(refusing.labScore->text(), QStringLiteral("本题分值：30    考生得分：0"));
        QCOMPARE(refusing.labRecorded->text(), QStringLiteral("本次练习未能记入成绩记录：database is locked"));
    }

    void retryStartsAfresh()
    {
        auto w = newWindow();
        choose(*w, 1, 1);
        const QString file = w->round()->workFolder() + QStringLiteral("/BLANK1.C");
        const QByteArray handOut = TestEnv::readFile(file);
        w->editor()->editorOf(QStringLiteral("BLANK1.C"))->setText(referenceText(*w));
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        QVERIFY(TestEnv::readFile(file) != handOut);

        // Asked first; "否" keeps the work.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        QTest::mouseClick(w->cmdRetry, Qt::LeftButton);
        QVERIFY(TestEnv::readFile(file) != handOut);
        QVERIFY(!w->labScore->text().isEmpty());

        // Yes overwrites the program with the hand-out and clears the score and errors.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        QTest::mouseClick(w->cmdRetry, Qt::LeftButton);
        QCOMPARE(TestEnv::readFile(file), handOut);
        QVERIFY(w->labScore->text().isEmpty());
        QVERIFY(w->txtErrors->toPlainText().isEmpty());
        QVERIFY(w->editor());
        QCOMPARE(lf(w->editor()->editorOf(QStringLiteral("BLANK1.C"))->text()), lf(platform::gbk::decode(handOut)));
        QCOMPARE(env->dialogs().shown.last().text, QStringLiteral("再做一次将用原始的题目文件替换你的程序，确定吗？"));

        // Grading the restored hand-out gives 0 of 30.
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：30    考生得分：0"));
    }

    // Another question, or closing the window, keeps what was typed: the working folder holds it for the next
    // round of that question.
    void workKeptAcrossRounds()
    {
        auto w = newWindow();
        choose(*w, 1, 1);
        const QString typed = QStringLiteral("/* 做了一半 */\n") + referenceText(*w);
        w->editor()->editorOf(QStringLiteral("BLANK1.C"))->setText(typed);
        // Switching to set 4's correction question saves BLANK1.C's edit in the working folder.
        choose(*w, 2, 4);
        QCOMPARE(w->editor()->currentFile(), QStringLiteral("MODI1.C"));
        w->editor()->editorOf(QStringLiteral("MODI1.C"))->setText(QStringLiteral("/* 改了 */\n"));
        w->close();

        // A new window with the same work root finds both edited programs.
        auto again = newWindow();
        choose(*again, 1, 1);
        QCOMPARE(lf(again->editor()->editorOf(QStringLiteral("BLANK1.C"))->text()), lf(typed));
        choose(*again, 2, 4);
        QCOMPARE(lf(again->editor()->editorOf(QStringLiteral("MODI1.C"))->text()), QStringLiteral("/* 改了 */\n"));
    }

    void explanationWindow()
    {
        auto w = newWindow();
        choose(*w, 2, 4);
        QString caption, typeLine, question, explanation;
        // With a zero delay this runs once the modal dialog's event loop is running. It copies the
        // fields and cancels, so mouseClick returns.
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<review::ui::frmConstrue *>(QApplication::activeModalWidget());
            QVERIFY(d);
            caption = d->windowTitle();
            typeLine = d->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            question = d->findChild<QTextEdit *>(QStringLiteral("RichTM"))->toPlainText();
            explanation = d->findChild<QTextEdit *>(QStringLiteral("RichPX"))->toPlainText();
            d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        QTest::mouseClick(w->cmdConstrue, Qt::LeftButton);
        // Caption is the design caption followed by the set number, 4.
        QCOMPARE(caption, review::ui::frmConstrue::designCaption() + QStringLiteral(" - 套题编号：4"));
        QCOMPARE(typeLine, QStringLiteral("考试内容:  程序修改"));
        QCOMPARE(lf(question).trimmed(), lf(w->round()->questionText()).trimmed());
        QCOMPARE(lf(explanation).trimmed(), lf(w->round()->explanation()).trimmed());
        QVERIFY(!explanation.trimmed().isEmpty());
    }

    void explanationOfAnyQuestion()
    {
        QString caption;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<review::ui::frmConstrue *>(QApplication::activeModalWidget());
            QVERIFY(d);
            caption = d->windowTitle();
            d->accept();
        });
        // The second argument is the set, as the caption "套题编号：1" shows. This works without a
        // practice window.
        history::ui::showExplanation(nullptr, 1, 3, bankDir);
        QCOMPARE(caption, review::ui::frmConstrue::designCaption() + QStringLiteral(" - 套题编号：1"));

        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        // Set 7 is not packed, so an error message is shown instead of the dialog.
        history::ui::showExplanation(nullptr, 7, 1, bankDir); // not in this bank
        QCOMPARE(env->dialogs().shown.last().text, QStringLiteral("无法打开第7套题的评析。"));
    }

    void nextUnmastered()
    {
        auto w = newWindow();
        // With an empty notebook, the window reports that nothing is unmastered and opens no
        // round.
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QTest::mouseClick(w->cmdNextUnmastered, Qt::LeftButton);
        QCOMPARE(env->dialogs().shown.last().text, nothingUnmasteredText());
        QVERIFY(!w->round());
        QVERIFY(!w->editor());

        NotebookEntry done;
        done.set = 1;
        done.question = 1;
        done.mastered = true;
        NotebookEntry open;
        open.set = 4;
        open.question = 3;
        // The mastered entry is skipped and set 4 question 3 is chosen. The window sets the type
        // button and set box to match.
        notebook = {done, open};
        QTest::mouseClick(w->cmdNextUnmastered, Qt::LeftButton);
        QVERIFY(w->round());
        QCOMPARE(w->round()->choice(), (PracticeChoice{4, 3}));
        // Index 2 is the design question.
        QVERIFY(w->optType[2]->isChecked());
        QCOMPARE(w->spnSet->value(), 4);
        QCOMPARE(w->editor()->currentFile(), QStringLiteral("PROG1.C"));
    }

    void unopenableSet()
    {
        auto w = newWindow();
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        // The set cannot be opened, so no round and no editor follow, and grading stays disabled.
        choose(*w, 1, 2); // no TC002.zip here
        QVERIFY(env->dialogs().shown.last().text.startsWith(QStringLiteral("无法打开第2套题：")));
        QVERIFY(!w->round());
        QVERIFY(!w->editor());
        QVERIFY(!w->cmdGrade->isEnabled());
    }

    // The notice window's "专项练习" hides the notice and opens practice for the logged-in candidate; closing
    // practice brings the notice back.
    void fromTheNoticeAndBack()
    {
        // The logged-in candidate is taken from the session state.
        app::ExamSession session;
        session.state().TestNumber = QStringLiteral("240100010009");
        session.state().TestName = QStringLiteral("王五");
        session.showNotice();
        QPointer<paper::ui::frmSplashNote> notice;
        // Finds the visible notice among top-level windows; if several match, the last one is
        // kept.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *n = qobject_cast<paper::ui::frmSplashNote *>(w); n && n->isVisible()) {
                notice = n;
            }
        }
        QVERIFY(notice);
        QCOMPARE(notice->cmdPractice->text(), QStringLiteral("专项练习"));
        QTest::mouseClick(notice->cmdPractice, Qt::LeftButton);
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());
        // The QPointer turns null once the practice window is deleted, checked after the deferred
        // deletes.
        QPointer<history::ui::FrmPractice> practice = session.practice();
        QVERIFY(practice);
        QVERIFY(practice->isVisible());
        QVERIFY(!practice->round());

        practice->close();
        QVERIFY(notice->isVisible());
        // Back on the notice, Enter on the focused 专项练习 opens practice again rather than drawing a paper.
        notice->cmdPractice->setFocus();
        // Enter on the focused 专项练习 button must open practice and leave PaperNO at 0.
        QTest::keyClick(notice, Qt::Key_Return);
        QVERIFY(!notice->isVisible());
        QVERIFY(session.practice());
        QCOMPARE(session.state().PaperNO, qint16(0));
        session.practice()->close();
        QVERIFY(notice->isVisible());
        // Processes pending deleteLater calls so a closed practice window is actually destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!practice);
        notice->hide();
        // The notice is hidden and deleted here so no window outlives the test.
        delete notice.data();
    }
};

// Creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(PracticeWindowTest)
#include "tst_practicewindow.moc"
