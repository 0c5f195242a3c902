// The practice window as the candidate uses it: choosing a type and a set opens the editor on that question's
// program in the practice folder; "评分" saves the editor's changes and shows the question's results page (full
// marks for the reference answer, the error lines for a wrong one) and records the attempt as practice; "再做一次",
// "评析", "下一道未掌握的题"; the notice window's "专项练习" leads to practice and back.
#include "Checks.h"
#include "Programs.h"
#include "TestEnv.h"

#include "app/ExamSession.h"
#include "desk/widgets/FrmEditor.h"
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
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace zelt;
using namespace zelt::ui;
using namespace zelt::history;

namespace
{

QString lf(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

class PracticeWindowTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    QString bankDir;
    QList<ExamRecord> recorded;
    QList<NotebookEntry> notebook;

    std::unique_ptr<FrmPractice> newWindow()
    {
        PracticeSupport s;
        s.candidate = {QStringLiteral("240100010001"), QStringLiteral("李四")};
        s.bankFolder = bankDir;
        s.workRoot = env->root() + QStringLiteral("/practice");
        s.notebook = [this] { return notebook; };
        s.record = [this](const ExamRecord &a) {
            recorded.append(a);
            return QString();
        };
        auto w = std::make_unique<FrmPractice>(s);
        w->show();
        return w;
    }

    static void choose(FrmPractice &w, int question, int set)
    {
        QTest::mouseClick(w.optType[std::size_t(question - 1)], Qt::LeftButton, {},
                          QPoint(4, w.optType[std::size_t(question - 1)]->height() / 2));
        w.spnSet->setValue(set);
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
    }

    // The reference answer of the round's question as packed (GBK decoded).
    static QString referenceText(const FrmPractice &w)
    {
        return gbk::decode(TestEnv::readFile(TestEnv::host(w.round()->questionSet()->TestDA().first())));
    }

  private Q_SLOTS:
    void initTestCase() { applyLook(*qApp); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        env->dialogs().strict = true;
        bankDir = env->root() + QStringLiteral("/bank");
        VERIFY_SUCCEEDS(
            bank::packBank(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC001"), bankDir + QStringLiteral("/TC001.zip")));
        VERIFY_SUCCEEDS(
            bank::packBank(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC004"), bankDir + QStringLiteral("/TC004.zip")));
        recorded.clear();
        notebook.clear();
    }

    void cleanup()
    {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (qobject_cast<FrmEditor *>(w)) {
                static_cast<FrmEditor *>(w)->closeQuietly();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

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
        QVERIFY(!w->cmdGrade->isEnabled());
        choose(*w, question, set);
        QVERIFY(w->round());
        FrmEditor *editor = w->editor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->currentFile(), file);
        QCOMPARE(editor->tabFiles->count(), 1); // just this question's program
        const QString onDisk = w->round()->workFolder() + QLatin1Char('/') + file;
        QCOMPARE(lf(editor->editorOf(file)->text()), lf(gbk::decode(TestEnv::readFile(onDisk))));
        QVERIFY(!w->round()->workFolder().startsWith(TestEnv::host(fixed::examineeFolder())));
        QVERIFY(w->labQuestion->text().contains(QStringLiteral("第%1套").arg(set)));
        QVERIFY(w->labQuestion->text().contains(type));
        QVERIFY(!w->RichTM->toPlainText().trimmed().isEmpty());
        QCOMPARE(lf(w->RichTM->toPlainText()).trimmed(), lf(w->round()->questionText()).trimmed());
        QVERIFY(w->cmdGrade->isEnabled());
        QVERIFY(w->labScore->text().isEmpty());
    }

    void gradeShowsThePage_data()
    {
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
        if (!firstAnswer.isEmpty()) {
            QStringList lines = text.split(QStringLiteral("\r\n"));
            const qsizetype marker = lines.indexOf(QRegularExpression(QStringLiteral(".*found.*")));
            QVERIFY(marker >= 0);
            lines[marker + 1] = firstAnswer;
            text = lines.join(QStringLiteral("\r\n"));
        }
        edit->setText(text); // typed, not saved
        QVERIFY(!w->editor()->unsavedFiles().isEmpty());

        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);

        // Saved before grading, graded at once, and shown as the results window shows the page.
        QVERIFY(w->editor()->unsavedFiles().isEmpty());
        QCOMPARE(lf(gbk::decode(TestEnv::readFile(w->round()->workFolder() + QStringLiteral("/BLANK1.C")))), lf(text));
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：30    考生得分：%1").arg(marks));
        QVERIFY(w->lastResult());
        QCOMPARE(lf(w->txtErrors->toPlainText()), lf(w->lastResult()->page.errorText));
        for (const QString &line : errorLines) {
            QVERIFY2(w->txtErrors->toPlainText().contains(line), qPrintable(line));
        }
        QCOMPARE(w->txtErrors->toPlainText().isEmpty(), errorLines.isEmpty());

        QCOMPARE(recorded.size(), 1);
        const ExamRecord &a = recorded.first();
        QCOMPARE(a.mode, Mode::Practice);
        QCOMPARE(a.set, 1);
        QCOMPARE(a.ticket, QStringLiteral("240100010001"));
        QCOMPARE(a.name, QStringLiteral("李四"));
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
        SKIP_UNLESS_PROGRAMS_RUN();
        auto w = newWindow();
        choose(*w, 3, 1);
        FrmEditor *editor = w->editor();
        QCOMPARE(editor->currentFile(), QStringLiteral("PROG1.C"));
        editor->editorOf(QStringLiteral("PROG1.C"))->setText(referenceText(*w));
        QSignalSpy ran(editor, &FrmEditor::ran);
        editor->compileAndRun();
        QVERIFY(ran.wait(60000));
        QVERIFY(QFileInfo::exists(w->round()->workFolder() + QStringLiteral("/OUT.DAT")));
        QVERIFY(!QFileInfo::exists(TestEnv::host(fixed::examineeFolder()) + QStringLiteral("/OUT.DAT")));
        QTest::mouseClick(w->cmdGrade, Qt::LeftButton);
        QCOMPARE(w->labScore->text(), QStringLiteral("本题分值：40    考生得分：40"));
        QVERIFY(w->txtErrors->toPlainText().isEmpty());
    }

    void recordFailureIsShown()
    {
        // A store that refuses: the grade is still shown, and the candidate is told it was not recorded.
        PracticeSupport s;
        s.bankFolder = bankDir;
        s.workRoot = env->root() + QStringLiteral("/practice");
        s.record = [](const ExamRecord &) { return QStringLiteral("database is locked"); };
        FrmPractice refusing(s);
        refusing.startPractice({1, 2});
        QTest::mouseClick(refusing.cmdGrade, Qt::LeftButton);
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
        env->dialogs().queueAnswer(Dialogs::Answer::No);
        QTest::mouseClick(w->cmdRetry, Qt::LeftButton);
        QVERIFY(TestEnv::readFile(file) != handOut);
        QVERIFY(!w->labScore->text().isEmpty());

        env->dialogs().queueAnswer(Dialogs::Answer::Yes);
        QTest::mouseClick(w->cmdRetry, Qt::LeftButton);
        QCOMPARE(TestEnv::readFile(file), handOut);
        QVERIFY(w->labScore->text().isEmpty());
        QVERIFY(w->txtErrors->toPlainText().isEmpty());
        QVERIFY(w->editor());
        QCOMPARE(lf(w->editor()->editorOf(QStringLiteral("BLANK1.C"))->text()), lf(gbk::decode(handOut)));
        QCOMPARE(env->dialogs().shown.last().text, QStringLiteral("再做一次将用原始的题目文件替换你的程序，确定吗？"));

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
        choose(*w, 2, 4);
        QCOMPARE(w->editor()->currentFile(), QStringLiteral("MODI1.C"));
        w->editor()->editorOf(QStringLiteral("MODI1.C"))->setText(QStringLiteral("/* 改了 */\n"));
        w->close();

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
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<frmConstrue *>(QApplication::activeModalWidget());
            QVERIFY(d);
            caption = d->windowTitle();
            typeLine = d->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            question = d->findChild<QTextEdit *>(QStringLiteral("RichTM"))->toPlainText();
            explanation = d->findChild<QTextEdit *>(QStringLiteral("RichPX"))->toPlainText();
            d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        QTest::mouseClick(w->cmdConstrue, Qt::LeftButton);
        QCOMPARE(caption, frmConstrue::designCaption() + QStringLiteral(" - 套题编号：4"));
        QCOMPARE(typeLine, QStringLiteral("考试内容:  程序修改"));
        QCOMPARE(lf(question).trimmed(), lf(w->round()->questionText()).trimmed());
        QCOMPARE(lf(explanation).trimmed(), lf(w->round()->explanation()).trimmed());
        QVERIFY(!explanation.trimmed().isEmpty());
    }

    void explanationOfAnyQuestion()
    {
        QString caption;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<frmConstrue *>(QApplication::activeModalWidget());
            QVERIFY(d);
            caption = d->windowTitle();
            d->accept();
        });
        showExplanation(nullptr, 1, 3, bankDir);
        QCOMPARE(caption, frmConstrue::designCaption() + QStringLiteral(" - 套题编号：1"));

        env->dialogs().queueAnswer(Dialogs::Answer::Ok);
        showExplanation(nullptr, 7, 1, bankDir); // not in this bank
        QCOMPARE(env->dialogs().shown.last().text, QStringLiteral("无法打开第7套题的评析。"));
    }

    void nextUnmastered()
    {
        auto w = newWindow();
        env->dialogs().queueAnswer(Dialogs::Answer::Ok);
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
        notebook = {done, open};
        QTest::mouseClick(w->cmdNextUnmastered, Qt::LeftButton);
        QVERIFY(w->round());
        QCOMPARE(w->round()->choice(), (PracticeChoice{4, 3}));
        QVERIFY(w->optType[2]->isChecked());
        QCOMPARE(w->spnSet->value(), 4);
        QCOMPARE(w->editor()->currentFile(), QStringLiteral("PROG1.C"));
    }

    void unopenableSet()
    {
        auto w = newWindow();
        env->dialogs().queueAnswer(Dialogs::Answer::Ok);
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
        ExamSession session;
        session.state().TestNumber = QStringLiteral("240100010009");
        session.state().TestName = QStringLiteral("王五");
        session.showNotice();
        QPointer<frmSplashNote> notice;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *n = qobject_cast<frmSplashNote *>(w); n && n->isVisible()) {
                notice = n;
            }
        }
        QVERIFY(notice);
        QCOMPARE(notice->cmdPractice->text(), QStringLiteral("专项练习"));
        QTest::mouseClick(notice->cmdPractice, Qt::LeftButton);
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());
        QPointer<FrmPractice> practice = session.practice();
        QVERIFY(practice);
        QVERIFY(practice->isVisible());
        QVERIFY(!practice->round());

        practice->close();
        QVERIFY(notice->isVisible());
        // Back on the notice, Enter on the focused 专项练习 opens practice again rather than drawing a paper.
        notice->cmdPractice->setFocus();
        QTest::keyClick(notice, Qt::Key_Return);
        QVERIFY(!notice->isVisible());
        QVERIFY(session.practice());
        QCOMPARE(session.state().PaperNO, qint16(0));
        session.practice()->close();
        QVERIFY(notice->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!practice);
        notice->hide();
        delete notice.data();
    }
};

QTEST_MAIN(PracticeWindowTest)
#include "tst_practicewindow.moc"
