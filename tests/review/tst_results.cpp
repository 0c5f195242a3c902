/*
 * Covers the results review that follows grading: the score grid and its 16-bit total, the error
 * text for each question, the page browser over the three records, captions and type lines,
 * copying reference answers into the examinee folder, going back to the exam, and leaving the
 * results. init builds a fresh TestEnv, an exam state with three unpacked question sets, and a
 * graded paper whose records are tied to those sets. Tests change that fixture and then call the
 * review functions. cleanup then requires exactly expectedBoxes dialogs to have been shown and no
 * scripted dialog answers to be left unused, so any unplanned box fails the test.
 */
#include "QuestionSets.h"
#include "TestEnv.h"

#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "review/BackToDesk.h"
#include "review/LeaveResults.h"
#include "review/ReferenceAnswers.h"
#include "review/Results.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

using namespace zelt;
using namespace zelt::review;

namespace
{

using testsupport::questionSet;
using testsupport::scoreRecord;

} // namespace

class ResultsTest : public QObject
{
    Q_OBJECT

  private:
    // Fake environment with the app folder and a dialog log; init recreates it for each test and
    // cleanup drops it.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<zelt::startup::ExamState> state; ///< the exam of the running test
    grading::GradedPaper paper;                      ///< its graded paper
    // Number of dialogs cleanup accepts; init sets it back to zero for each test.
    qsizetype expectedBoxes = 0;
    QString temp; // the unpack folder, as a Windows path

    // Three question sets with question texts and answer files: blank has two answer files.
    void writeSets()
    {
        // Kept as a Windows path because the code under test sees those; file calls made directly
        // by the tests go through TestEnv::host.
        temp = env->appDir() + QStringLiteral("\\Resource\\TEMP");
        const QStringList sections{"blank", "modi", "prog"};
        // Indexed in step with sections, so blank gets the two answer files and modi and prog get
        // one each.
        const QList<QStringList> answers{{"BLANK1.C", "BLANK1.H"}, {"MODI1.C"}, {"PROG1.C"}};
        for (int i = 0; i < 3; ++i) {
            const QString folder = temp + QLatin1Char('\\') + sections[i];
            // tm.txt holds the question text that a results page shows, so its content is compared
            // verbatim in paging.
            TestEnv::writeGbk(folder + "\\tm.txt", QStringLiteral("第%1题题面\r\n请阅读程序。").arg(i + 1));
            TestEnv::writeGbk(folder + "\\px.txt", QStringLiteral("第%1题评析").arg(i + 1));
            for (const QString &a : answers[i]) {
                // Each answer file's content names the file, which lets the answers test check
                // that the right file was copied.
                TestEnv::writeGbk(folder + "\\da\\" + a, QStringLiteral("/* 答案 %1 */\r\n").arg(a));
            }
        }
        state->BlankSet = questionSet(temp + "\\blank", answers[0]);
        state->ModiSet = questionSet(temp + "\\modi", answers[1]);
        state->ProgSet = questionSet(temp + "\\prog", answers[2]);
    }

    // Records of a graded paper: blank 20/30 with one miss, modi 30/30, prog 10/40 with two misses.
    void writeRecords()
    {
        // The arguments are number, full marks, marks, one error text per point, the candidate's
        // lines and the reference lines; an empty error text marks an earned point.
        paper.records[0] = scoreRecord("1", 30, 20, {QStringLiteral("第1处填空错误"), "", ""},
                                       {"    while (n >= 0)", "s += n % 10;", "return s;"},
                                       {"    while (n > 0)", "s = s + n % 10;", "return s;"});
        // ResultsPages receives only the records, so this link is how a page later finds its
        // question's tm.txt.
        paper.records[0]->BuildSets(state->BlankSet);
        paper.records[1] = scoreRecord("2", 30, 30, {"", ""}, {"a", "b"}, {"a", "b"});
        paper.records[1]->BuildSets(state->ModiSet);
        // Point 3 has an empty candidate line, which the design page reports as a group missing
        // from the result file.
        paper.records[2] =
            scoreRecord("3", 40, 10, {"", QStringLiteral("平均值不正确"), QStringLiteral("最大值不正确")},
                        {"", "avg=2", ""}, {"sum=15", "avg=3", "max=5"});
        paper.records[2]->BuildSets(state->ProgSet);
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        state = std::make_unique<zelt::startup::ExamState>();
        // paper is a member that survives between tests, so its records must be cleared before
        // writeRecords fills them again.
        paper = {};
        expectedBoxes = 0;
        writeSets();
        writeRecords();
    }

    void cleanup()
    {
        // Every box the test did not expect fails it.
        QCOMPARE(env->dialogs().shown.size(), expectedBoxes);
        QVERIFY(env->dialogs().answers.empty());
        env.reset();
    }

    void grid()
    {
        // Four rows of four texts: a header row, then one row per question with its label, number,
        // full marks and marks.
        const ScoreGridTexts g = ScoreGrid(paper);
        const ScoreGridTexts expected{{
            {"", "题号", "本题分值", "考生得分"},
            {"程序填空的分", "1", "30", "20"},
            {"程序修改的分", "2", "30", "30"},
            {"程序设计的分", "3", "40", "10"},
        }};
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                QCOMPARE(g[row][col], expected[row][col]);
            }
        }
        // 20 + 30 + 10 = 60.
        QCOMPARE(ExamTotal(paper).value_or(-1), qint16(60));
        // Column widths and row height are in twips.
        QCOMPARE(gridColumnTwips, (std::array<int, 4>{1200, 500, 800, 800}));
        QCOMPARE(gridRowTwips, 230);
    }

    void gridWithoutRecord()
    {
        // Without record 1 its row keeps label and number but has empty score cells, and no total
        // is given at all.
        paper.records[1].reset();
        const ScoreGridTexts g = ScoreGrid(paper);
        QCOMPARE(g[2][0], QStringLiteral("程序修改的分"));
        QCOMPARE(g[2][1], QStringLiteral("2"));
        QCOMPARE(g[2][2], QString());
        QCOMPARE(g[2][3], QString());
        QCOMPARE(g[3][3], QStringLiteral("10"));
        QVERIFY(!ExamTotal(paper).has_value());
    }

    void total_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        // -99999 lies outside the 16-bit range, so it cannot clash with a real total.
        QTest::addColumn<int>("total"); // -99999: no total
        QTest::newRow("full marks") << 30 << 30 << 40 << 100;
        QTest::newRow("nothing") << 0 << 0 << 0 << 0;
        // Negative marks are summed as they are: -5 + 10 + 0 = 5.
        QTest::newRow("negative marks") << -5 << 10 << 0 << 5;
        // 32000 + 767 = 32767 is the largest qint16; one more in the next row gives 32768 and no
        // total.
        QTest::newRow("top of 16 bits") << 32000 << 767 << 0 << 32767;
        QTest::newRow("past 16 bits") << 32000 << 768 << 0 << -99999;
        // 20000 + 20000 = 40000 already overflows before the -30000 brings it back to 10000, so
        // each partial sum is checked, not only the final one.
        QTest::newRow("past 16 bits on the way") << 20000 << 20000 << -30000 << -99999;
        // The smallest qint16 is still a valid total.
        QTest::newRow("bottom of 16 bits") << -32768 << 0 << 0 << -32768;
    }

    void total()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, total);
        // Overrides the marks set in writeRecords; the full marks are left as they were.
        paper.records[0]->setPrsScore(a);
        paper.records[1]->setPrsScore(b);
        paper.records[2]->setPrsScore(c);
        const std::optional<qint16> t = ExamTotal(paper);
        QCOMPARE(t.has_value(), total != -99999);
        if (t) {
            QCOMPARE(int(*t), total);
        }
    }

    void errorInformation_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("earned"); // empty: earned where there is no error text
        // Prefixes for the candidate's line and the reference line; the two spaces after the colon
        // are part of them.
        const QString a = QStringLiteral("您做的答案是：  ");
        const QString k = QStringLiteral("正确的答案是：  ");
        QTest::newRow("all earned") << "1" << QStringList{"", "", ""} << QStringList{"x", "y", "z"}
                                    << QStringList{"x", "y", "z"} << "" << QList<bool>{};
        QTest::newRow("no scoring points")
            << "2" << QStringList{} << QStringList{} << QStringList{} << "" << QList<bool>{};
        // Each missed point gives its error text, the candidate's line as written (leading spaces
        // and tab kept), then the key, each line ending in CRLF; the earned middle point adds
        // nothing.
        QTest::newRow("two misses") << "1" << QStringList{"E1", "", "E3"} << QStringList{"  x = 0;", "y", "\tz"}
                                    << QStringList{"x = 1;", "y", "z = 2;"}
                                    << "E1\r\n" + a + "  x = 0;\r\n" + k + "x = 1;\r\nE3\r\n" + a + "\tz\r\n" + k +
                                           "z = 2;\r\n"
                                    << QList<bool>{};
        QTest::newRow("correction question")
            << "2" << QStringList{"", QStringLiteral("第2处错误")} << QStringList{"a", "return 1;"}
            << QStringList{"a", "return 0;"}
            << QStringLiteral("第2处错误\r\n") + a + "return 1;\r\n" + k + "return 0;\r\n"
            << QList<bool>{};
        // With fewer candidate lines than points, a missing line shows as an empty text after its
        // prefix.
        QTest::newRow("marker line removed")
            << "2" << QStringList{"E1", "E2"} << QStringList{"only"} << QStringList{"k1", "k2"}
            << "E1\r\n" + a + "only\r\n" + k + "k1\r\nE2\r\n" + a + "\r\n" + k + "k2\r\n"
            << QList<bool>{};
        QTest::newRow("no file") << "1" << QStringList{"E1"} << QStringList{} << QStringList{"k1"}
                                 << "E1\r\n" + a + "\r\n" + k + "k1\r\n"
                                 << QList<bool>{};
        // A design record graded before its expected texts were kept: the first error text only.
        QTest::newRow("design: first error only")
            << "3" << QStringList{"", "E2", "E3"} << QStringList{} << QStringList{} << "E2\r\n"
            << QList<bool>{};
        // Prefixes used for design questions, which compare result lines rather than program
        // lines.
        const QString want = QStringLiteral("应写出的结果：  ");
        const QString wrote = QStringLiteral("程序写出的是：  ");
        // Keys and written lines are compared per group: #2:a2c1; against #2:a2c2; first differs
        // at character 7, so both get 「」 around it; group 4 was written empty, so a note replaces
        // the comparison; the earned group 1 adds nothing.
        QTest::newRow("design: each missed group beside the line written")
            << "3" << QStringList{"", QStringLiteral("第2组数据结果错误"), QStringLiteral("第4组数据结果错误")}
            << QStringList{"", "#2:a2c2;", ""} << QStringList{"#1:a1;", "#2:a2c1;", "#4:e1;"}
            << QStringLiteral("第2组数据结果错误\r\n") + want + QStringLiteral("#2:a2c「1」;\r\n") + wrote +
                   QStringLiteral("#2:a2c「2」;\r\n（第7个字符起不同）\r\n第4组数据结果错误\r\n") + want +
                   QStringLiteral("#4:e1;\r\n") + wrote + QStringLiteral("（结果文件中没有这一组）\r\n")
            << QList<bool>{};
        // #1:a1 against #1:a1b1; runs out at character 6, so the key brackets b and the written
        // line ends in empty brackets.
        QTest::newRow("design: the line written ends early")
            << "3" << QStringList{"E1"} << QStringList{"#1:a1"} << QStringList{"#1:a1b1;"}
            << "E1\r\n" + want + QStringLiteral("#1:a1「b」1;\r\n") + wrote +
                   QStringLiteral("#1:a1「」\r\n（第6个字符起不同）\r\n")
            << QList<bool>{};
        // Positions count characters, not bytes, so a differing Chinese first character is
        // reported at position 1.
        QTest::newRow("design: Chinese text, first character differs")
            << "3" << QStringList{"E1"} << QStringList{QStringLiteral("和=15")} << QStringList{QStringLiteral("积=15")}
            << "E1\r\n" + want + QStringLiteral("「积」=15\r\n") + wrote +
                   QStringLiteral("「和」=15\r\n（第1个字符起不同）\r\n")
            << QList<bool>{};
        // With no candidate or key lines, only the error text is shown.
        QTest::newRow("design: result file missing")
            << "3" << QStringList{QStringLiteral("结果文件OUT.DAT不存在"), ""} << QStringList{} << QStringList{}
            << QStringLiteral("结果文件OUT.DAT不存在\r\n") << QList<bool>{};
        QTest::newRow("design: all earned")
            << "3" << QStringList{"", ""} << QStringList{} << QStringList{} << "" << QList<bool>{};
        // An empty number is not a design question, so the line-by-line list is used.
        QTest::newRow("other number: full list")
            << "" << QStringList{"E1", "E2"} << QStringList{"a", "b"} << QStringList{"c", "d"}
            << "E1\r\n" + a + "a\r\n" + k + "c\r\nE2\r\n" + a + "b\r\n" + k + "d\r\n"
            << QList<bool>{};
        // Missed or earned as the record says, whatever the error text: a missed point without a text shows its
        // lines, a point earned with no marks shows nothing.
        QTest::newRow("missed without error text")
            << "1" << QStringList{"", "E2", ""} << QStringList{"x", "y", "z"} << QStringList{"x1", "y1", "z"}
            << a + "x\r\n" + k + "x1\r\nE2\r\n" + a + "y\r\n" + k + "y1\r\n"
            << QList<bool>{false, false, true};
        // A design point with no keys, lines or error text adds nothing even though it was missed.
        QTest::newRow("design: missed without any text")
            << "3" << QStringList{"", ""} << QStringList{} << QStringList{} << "" << QList<bool>{true, false};
    }

    void errorInformation()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QFETCH(QList<bool>, earned);
        // Full marks 30 and marks 0 leave the earned flags to the errors unless the row gives its
        // own.
        const auto record = scoreRecord(number, 30, 0, errors, answers, keys);
        // An empty list keeps what scoreRecord derived from the error texts.
        if (!earned.isEmpty()) {
            record->setPointEarned(earned);
        }
        QCOMPARE(ErrorInformation(*record), text);
        // The page counts as one with missed points exactly when a point was not earned.
        QCOMPARE(HasMissedPoints(*record), record->PointEarned().contains(false));
    }

    void paging()
    {
        ResultsPages pages(paper.records);
        QuestionPage p = pages.Open();
        QCOMPARE(p.page, 1);
        QCOMPARE(p.indicator, QStringLiteral("1/3"));
        QCOMPARE(p.fullMarks, QStringLiteral("30"));
        QCOMPARE(p.marks, QStringLiteral("20"));
        QCOMPARE(p.questionText, QStringLiteral("第1题题面\r\n请阅读程序。"));
        // The candidate line's four leading spaces follow straight after the two spaces of the
        // prefix.
        QCOMPARE(p.errorText, QStringLiteral("第1处填空错误\r\n您做的答案是：      while (n >= 0)\r\n"
                                             "正确的答案是：      while (n > 0)\r\n"));
        QVERIFY(!p.previousEnabled);
        QVERIFY(p.nextEnabled);
        QCOMPARE(pages.record(), paper.records[0]);

        p = pages.Next();
        QCOMPARE(p.page, 2);
        QCOMPARE(p.indicator, QStringLiteral("2/3"));
        QCOMPARE(p.fullMarks, QStringLiteral("30"));
        QCOMPARE(p.marks, QStringLiteral("30"));
        QCOMPARE(p.questionText, QStringLiteral("第2题题面\r\n请阅读程序。"));
        QCOMPARE(p.errorText, QString());
        QVERIFY(p.previousEnabled && p.nextEnabled);
        QCOMPARE(pages.record(), paper.records[1]);

        p = pages.Next();
        QCOMPARE(p.page, 3);
        QCOMPARE(p.indicator, QStringLiteral("3/3"));
        QCOMPARE(p.fullMarks, QStringLiteral("40"));
        QCOMPARE(p.marks, QStringLiteral("10"));
        // Point 1 was earned and adds nothing; avg=3 against avg=2 first differs at character 5;
        // point 3 was written empty.
        QCOMPARE(p.errorText,
                 QStringLiteral("平均值不正确\r\n应写出的结果：  avg=「3」\r\n程序写出的是：  avg=「2」\r\n"
                                "（第5个字符起不同）\r\n最大值不正确\r\n应写出的结果：  max=5\r\n"
                                "程序写出的是：  （结果文件中没有这一组）\r\n"));
        QVERIFY(p.previousEnabled);
        QVERIFY(!p.nextEnabled);
        QCOMPARE(pages.record(), paper.records[2]);

        // Past the ends the page stays.
        QCOMPARE(pages.Next().page, 3);
        QCOMPARE(pages.Previous().page, 2);
        QCOMPARE(pages.record(), paper.records[1]);
        p = pages.Previous();
        QCOMPARE(p.page, 1);
        QVERIFY(!p.previousEnabled && p.nextEnabled);
        QCOMPARE(pages.Previous().page, 1);
        QCOMPARE(pages.record(), paper.records[0]);
        QCOMPARE(pages.page(), 1);
    }

    void pageWithoutQuestionText()
    {
        // Only modi's question text goes, so page 2 shows an empty text but still shows its
        // record's marks.
        QVERIFY(QFile::remove(TestEnv::host(temp + "\\modi\\tm.txt")));
        ResultsPages pages(paper.records);
        pages.Open();
        const QuestionPage p = pages.Next();
        QCOMPARE(p.questionText, QString());
        QCOMPARE(p.marks, QStringLiteral("30"));
    }

    void pageWithoutRecord()
    {
        // A question without a record shows an empty record.
        paper.records[2].reset();
        ResultsPages pages(paper.records);
        pages.Open();
        pages.Next();
        const QuestionPage p = pages.Next();
        QCOMPARE(p.fullMarks, QStringLiteral("0"));
        QCOMPARE(p.marks, QStringLiteral("0"));
        QCOMPARE(p.questionText, QString());
        QCOMPARE(p.errorText, QString());
        QVERIFY(!p.missed);
        QVERIFY(!pages.record());
    }

    void caption()
    {
        state->PaperNO = 7;
        // resultsView takes its set number from PaperNO, here 7.
        QCOMPARE(CaptionWithSet(QStringLiteral("考试成绩(www.x.cn)"), resultsView(*state, paper).set),
                 QStringLiteral("考试成绩(www.x.cn) - 套题编号：7"));
        QCOMPARE(CaptionWithSet(QStringLiteral("试题评析"), 10), QStringLiteral("试题评析 - 套题编号：10"));
    }

    void typeLine_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("line"); // "-": none
        // Only an exact "1", "2" or "3" gives a line; a trailing blank, an empty number or any
        // other number gives none.
        QTest::newRow("1") << "1"
                           << "考试内容:  程序填空";
        QTest::newRow("2") << "2"
                           << "考试内容:  程序修改";
        QTest::newRow("3") << "3"
                           << "考试内容:  程序设计";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("4") << "4"
                           << "-";
        QTest::newRow("3 with blank") << "3 "
                                      << "-";
    }

    void typeLine()
    {
        QFETCH(QString, number);
        QFETCH(QString, line);
        QCOMPARE(ConstrueTypeLine(number).value_or(QStringLiteral("-")), line);
    }

    void answers()
    {
        // The answer folder lies inside the examinee folder 24010001.
        const QString folder = QStringLiteral("C:\\WEXAM\\24010001\\参考答案");
        QCOMPARE(AnswerFolder(), folder);
        // A candidate file in the examinee folder itself must survive the copy.
        TestEnv::writeGbk("C:\\WEXAM\\24010001\\BLANK1.C", "candidate");
        // Stale files in the answer folder, including one in a subfolder, must be gone afterwards,
        // leaving only the four answer files.
        TestEnv::writeGbk(folder + "\\OLD.TXT", "left from before");
        TestEnv::writeGbk(folder + "\\SUB\\X.C", "left from before");

        // Copying a second time over the existing folder must give the same files.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(BuildAnswers(*state), AnswersOutcome::Copied);
            const QMap<QString, QByteArray> files = TestEnv::filesBelow(TestEnv::host(folder));
            QCOMPARE(files.keys(), (QStringList{"BLANK1.C", "BLANK1.H", "MODI1.C", "PROG1.C"}));
            QCOMPARE(files["MODI1.C"], platform::gbk::encode(QStringLiteral("/* 答案 MODI1.C */\r\n")));
        }
        // The copy shows nothing itself; the confirmation the window shows names the folder.
        QVERIFY(env->dialogs().shown.isEmpty());
        // The message names both the Windows path and the folder on this machine.
        QCOMPARE(AnswersMessage(AnswerFolder()),
                 QStringLiteral("试题答案存放在 C:\\WEXAM\\24010001\\参考答案 目录下\n本机文件夹：") +
                     TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001\\参考答案")));
        // The candidate's own files stay.
        QCOMPARE(TestEnv::readFile("C:\\WEXAM\\24010001\\BLANK1.C"), QByteArray("candidate"));
    }

    void answersStopAtFirstFailure_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QStringList>("copied");
        // Every row breaks modi, so blank's two files are copied, the copy stops, and prog is
        // never reached.
        QTest::newRow("modi answer file missing") << "missing file" << QStringList{"BLANK1.C", "BLANK1.H"};
        QTest::newRow("modi without answer list") << "no list" << QStringList{"BLANK1.C", "BLANK1.H"};
        QTest::newRow("modi set unset") << "no set" << QStringList{"BLANK1.C", "BLANK1.H"};
        QTest::newRow("modi answer path names a folder") << "folder name" << QStringList{"BLANK1.C", "BLANK1.H"};
        QTest::newRow("modi answer path leads out") << "dot dot" << QStringList{"BLANK1.C", "BLANK1.H"};
    }

    void answersStopAtFirstFailure()
    {
        QFETCH(QString, broken);
        QFETCH(QStringList, copied);
        QVERIFY(QDir().mkpath(TestEnv::host("C:\\WEXAM\\24010001")));
        auto builder = std::make_shared<paper::BuildSet>();
        if (broken == "missing file") {
            QVERIFY(QFile::remove(TestEnv::host(temp + "\\modi\\da\\MODI1.C")));
        } else if (broken == "no list") {
            // A set built from an empty BuildSet has no answer list.
            state->ModiSet = std::make_shared<paper::ClsSet>();
            state->ModiSet->BuildSets(builder);
        } else if (broken == "no set") {
            state->ModiSet.reset();
        } else if (broken == "folder name") {
            // A trailing backslash names the da folder itself rather than a file.
            builder->setTestDA(QStringList{temp + "\\modi\\da\\"});
            state->ModiSet = std::make_shared<paper::ClsSet>();
            state->ModiSet->BuildSets(builder);
        } else if (broken == "dot dot") {
            // The .. leads out of the da folder, which must stop the copy.
            builder->setTestDA(QStringList{temp + "\\modi\\da\\.."});
            state->ModiSet = std::make_shared<paper::ClsSet>();
            state->ModiSet->BuildSets(builder);
        }
        QCOMPARE(BuildAnswers(*state), AnswersOutcome::Stopped);
        // Nothing is shown; what was copied before the failure stays.
        QVERIFY(env->dialogs().shown.isEmpty());
        QCOMPARE(TestEnv::filesBelow(TestEnv::host("C:\\WEXAM\\24010001\\参考答案")).keys(), copied);
        // The examinee folder holds exactly the copied files and nothing else.
        QVERIFY(TestEnv::filesBelow(TestEnv::host("C:\\WEXAM\\24010001")).keys().size() == copied.size());
    }

    void answersStopWhenFolderCannotBeMade()
    {
        // A file named like the folder that cannot be removed as a folder tree stops before any copy.
        QDir().mkpath(TestEnv::host("C:\\WEXAM"));
        // A file stands where the examinee folder belongs; it must be left unchanged.
        TestEnv::writeGbk("C:\\WEXAM\\24010001", "a file, not a folder");
        QCOMPARE(BuildAnswers(*state), AnswersOutcome::Stopped);
        QVERIFY(env->dialogs().shown.isEmpty());
        QCOMPARE(TestEnv::readFile("C:\\WEXAM\\24010001"), QByteArray("a file, not a folder"));
    }

    void answersStopWithoutExamineeFolder()
    {
        // The examinee folder was never made, and BuildAnswers must not create it.
        QCOMPARE(BuildAnswers(*state), AnswersOutcome::Stopped);
        QVERIFY(env->dialogs().shown.isEmpty());
        QVERIFY(!QFileInfo::exists(TestEnv::host("C:\\WEXAM\\24010001")));
    }

    void answersRefusedWithoutExamineeFolder()
    {
        const QMap<QString, QByteArray> before = TestEnv::filesBelow(env->root());
        // An empty or blank examinee folder is refused before anything under the root changes.
        QCOMPARE(BuildAnswers(*state, QString()), AnswersOutcome::Refused);
        QCOMPARE(BuildAnswers(*state, QStringLiteral("  ")), AnswersOutcome::Refused);
        QVERIFY(env->dialogs().shown.isEmpty());
        QCOMPARE(TestEnv::filesBelow(env->root()), before);
    }

    void goBack_data()
    {
        QTest::addColumn<QString>("time"); // "-": no clock at all
        QTest::addColumn<bool>("fresh");
        QTest::newRow("time left") << "00:45:10" << false;
        QTest::newRow("one second left") << "00:00:01" << false;
        QTest::newRow("time out") << "00:00:00" << true;
        QTest::newRow("damaged time text") << "xx" << true;
        // Time left keeps the clock and reader; zero, an unreadable time or no clock at all gives
        // a new pair set to one hour.
        QTest::newRow("no clock") << "-" << true;
    }

    void goBack()
    {
        QFETCH(QString, time);
        QFETCH(bool, fresh);
        std::shared_ptr<startup::SetTime> clock;
        std::shared_ptr<startup::GetTime> reader;
        if (time != QLatin1String("-")) {
            clock = std::make_shared<startup::SetTime>();
            // SetReloadTime sets the time left, and WriteTime attaches the reader to that clock.
            clock->SetReloadTime(time);
            reader = std::make_shared<startup::GetTime>();
            reader->WriteTime(clock);
            state->ExamClock = clock;
            state->ClockReader = reader;
        }
        QCOMPARE(GoBack(*state), fresh ? GoBackOutcome::FreshClock : GoBackOutcome::Continued);
        QVERIFY(state->ExamClock && state->ClockReader);
        if (fresh) {
            QVERIFY(state->ExamClock != clock);
            QVERIFY(state->ClockReader != reader);
            QCOMPARE(state->ClockReader->TimeStr(), QStringLiteral("01:00:00"));
            // 01:00:00 is 3600 seconds.
            QCOMPARE(state->ClockReader->TimeLong(), 3600);
            // The reader is attached to the new clock.
            state->ExamClock->RefreshTime();
            QCOMPARE(state->ClockReader->TimeStr(), QStringLiteral("00:59:59"));
        } else {
            QCOMPARE(state->ExamClock, clock);
            QCOMPARE(state->ClockReader, reader);
            QCOMPARE(state->ClockReader->TimeStr(), time);
        }
    }

    void goBackWithReaderWithoutClock()
    {
        // A reader without a clock still counts as no clock and is replaced.
        state->ClockReader = std::make_shared<startup::GetTime>();
        QCOMPARE(GoBack(*state), GoBackOutcome::FreshClock);
        QCOMPARE(state->ClockReader->TimeLong(), 3600);
    }

    void leaveSavesEvenWhenSavedBefore()
    {
        TestEnv::writeGbk("C:\\WEXAM\\24010001\\BLANK1.C", "work");
        auto clock = std::make_shared<startup::SetTime>();
        clock->SetReloadTime(QStringLiteral("00:12:34"));
        state->ExamClock = clock;
        state->ClockReader = std::make_shared<startup::GetTime>();
        state->ClockReader->WriteTime(clock);
        state->PaperNO = 4;
        // The state is already marked saved, yet leaving must still write the time, the paper
        // number and the Reload copy.
        state->StateSaved = true;
        LeaveResults(*state);
        // The time is stored quoted with a CRLF, the paper number with a CRLF, and the candidate's
        // file is copied into Reload.
        QCOMPARE(TestEnv::readFile(env->appDir() + "/MyTestTime"), QByteArray("\"00:12:34\"\r\n"));
        QCOMPARE(TestEnv::readFile(env->appDir() + "/MyNumberT"), QByteArray("4\r\n"));
        QCOMPARE(TestEnv::readFile(env->appDir() + "/Reload/BLANK1.C"), QByteArray("work"));
        QVERIFY(state->StateSaved);
    }
};

QTEST_GUILESS_MAIN(ResultsTest)
#include "tst_results.moc"
