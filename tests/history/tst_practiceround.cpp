// Practice of one question: the set opened into a folder of the round's own, the working folder, grading just that
// question with the results window's page text, the attempt as the history records it, and the choice of the next
// question the notebook still holds.
#include "Checks.h"
#include "Programs.h"
#include "TestEnv.h"

#include "grading/EditorRun.h"
#include "grading/TcScoreClss.h"
#include "history/HistoryStore.h"
#include "history/PracticeRound.h"
#include "paper/BankPacker.h"
#include "paper/QuestionSet.h"
#include "platform/Gbk.h"
#include "review/Results.h"
#include "startup/ExamState.h"
#include "startup/Questions.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

using namespace zelt;
using namespace zelt::history;

namespace
{

// Reads a file below the bank's source tree as UTF-8. If the file cannot be opened it returns an
// empty string, so a comparison against a missing source compares with empty text rather than
// failing here.
QString sourceText(const QString &relative)
{
    QFile f(QStringLiteral(ZELT_SOURCE_DIR "/bank/") + relative);
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// Turns CRLF into LF and trims the ends, so a GBK hand-out written with CRLF and a UTF-8 bank
// source compare equal. For example, "a\r\nb\r\n" becomes "a\nb".
QString normalLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.trimmed();
}

// The result file the design question of set in the bank expects: its groups' texts, one a line.
QByteArray expectedResult(const QString &set)
{
    // Splits dfd.txt into records at "###" and each record into fields at "@@@", then keeps the
    // third field (index 2). value(2) gives an empty line for a record with fewer fields. For
    // example, records "p@@@q@@@r###s@@@t@@@u" give "r\r\nu\r\n", with a CRLF after the last line
    // too.
    QStringList lines;
    for (const QString &record :
         sourceText(set + QStringLiteral("/prog/dfd.txt")).trimmed().split(QStringLiteral("###"))) {
        lines.append(record.split(QStringLiteral("@@@")).value(2));
    }
    return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// Flushes before setting the time, so no buffered bytes are written afterwards and move the
// modification time again. With the default invalid modified, the file keeps the time of this
// write.
void writeBytes(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    QVERIFY(f.flush());
    if (modified.isValid()) {
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

} // namespace

// Registered so QTest::addColumn and QFETCH can carry these types in the data-driven tests.
Q_DECLARE_METATYPE(zelt::history::NotebookEntry)
Q_DECLARE_METATYPE(zelt::desk::editor::RunOutcome::Stage)

class PracticeRoundTest : public QObject
{
    Q_OBJECT

  private:
    // Made anew in init and dropped in cleanup, so each test starts with an empty root holding its
    // bank, practice folder and history database.
    std::unique_ptr<TestEnv> env;
    // Holds only TC001.zip and TC002.zip, packed in init. Any other set number has no archive,
    // which the failure rows rely on.
    QString bankDir;
    // Not created by init. Tests that must leave nothing behind check that it still does not
    // exist.
    QString workRoot;

    // The reference answer of the round's question, as packed, written over the candidate's program.
    static void writeReference(const PracticeRound &round)
    {
        // Takes the first entry of TestDA of the opened set as the reference. The program file is
        // removed first because QFile::copy does not overwrite an existing file.
        const QString da = round.questionSet()->TestDA().first();
        QFile::remove(round.workFolder() + QLatin1Char('/') + round.programFile());
        QVERIFY(QFile::copy(TestEnv::host(da), round.workFolder() + QLatin1Char('/') + round.programFile()));
        touch(round.workFolder() + QLatin1Char('/') + round.programFile()); // written now, as the editor saves it
    }

    // Opening ReadWrite leaves the content as it is and only moves the modification time to now.
    // This gives a program file that counts as newer than any result written before it.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    }

  private Q_SLOTS:
    void init()
    {
        // Packs the bank's TC001 and TC002 source folders into archives under the fresh root, so
        // each test opens sets from real zip files.
        env = std::make_unique<TestEnv>();
        bankDir = env->root() + QStringLiteral("/bank");
        for (const char *set : {"TC001", "TC002"}) {
            VERIFY_SUCCEEDS(
                paper::bank::packBank(QStringLiteral(ZELT_SOURCE_DIR "/bank/") + QLatin1String(set),
                                      bankDir + QLatin1Char('/') + QLatin1String(set) + QStringLiteral(".zip")));
        }
        workRoot = env->root() + QStringLiteral("/practice");
    }

    void cleanup() { env.reset(); }

    // Each row pairs a question number (1 to 3) with the files its work folder must hold in name
    // order. The last of these files is the program file.
    void openHandsOutTheQuestionOnly_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("fill-in") << 1 << QStringList{"BLANK1.C"};
        QTest::newRow("correction") << 2 << QStringList{"MODI1.C"};
        QTest::newRow("design with its input") << 3 << QStringList{"IN.DAT", "PROG1.C"};
    }

    // The exam's examinee folder, unpack folder and paper stay exactly as they were.
    void openHandsOutTheQuestionOnly()
    {
        QFETCH(int, question);
        QFETCH(QStringList, files);
        // Sentinel files are placed in the exam's examinee folder and in its unpack folder, and
        // both trees are listed before the round opens. Comparing the lists afterwards shows that
        // opening a practice round wrote to neither.
        const QString examinee = TestEnv::host(platform::fixed::examineeFolder());
        TestEnv::writeGbk(examinee + QStringLiteral("/BLANK1.C"), QStringLiteral("考生的程序\r\n"));
        TestEnv::writeGbk(examinee + QStringLiteral("/OUT.DAT"), QStringLiteral("1\r\n"));
        const QString unpack = env->appDir() + QStringLiteral("/Resource/TEMP");
        TestEnv::writeGbk(unpack + QStringLiteral("/Resource/download.ini"), QStringLiteral("[blank]\r\n"));
        const auto examineeBefore = TestEnv::filesBelow(examinee);
        const auto unpackBefore = TestEnv::filesBelow(unpack);

        // Set 2, which was packed from TC002.
        PracticeRound round({2, question}, bankDir, workRoot);
        const paper::SetOpened opened = round.open();
        QVERIFY2(opened.ok(), qPrintable(opened.description()));

        QCOMPARE(TestEnv::filesBelow(examinee), examineeBefore);
        QCOMPARE(TestEnv::filesBelow(unpack), unpackBefore);

        // questions() is zero-based while question numbers start at 1. The folder is named after
        // the set archive and the question's section, for example TC002- plus the first section
        // for question 1.
        QCOMPARE(round.workFolder(),
                 workRoot + QStringLiteral("/TC002-") + startup::questions()[question - 1].Section());
        // Name order puts "IN.DAT" before "PROG1.C", matching the order of the data row.
        QCOMPARE(QDir(round.workFolder()).entryList(QDir::Files, QDir::Name), files);
        QCOMPARE(round.programFile(), files.last());
        // The hand-out as packed: the bank's source in GBK.
        const QString section = startup::questions()[question - 1].Section();
        // The handed-out file is GBK bytes, so it is decoded before being compared with the bank's
        // UTF-8 twj source.
        QCOMPARE(
            normalLines(platform::gbk::decode(TestEnv::readFile(round.workFolder() + QLatin1Char('/') + files.last()))),
            normalLines(sourceText(QStringLiteral("TC002/") + section + QStringLiteral("/twj/") + files.last())));
        QCOMPARE(normalLines(round.questionText()),
                 normalLines(sourceText(QStringLiteral("TC002/") + section + QStringLiteral("/tm.txt"))));
        QCOMPARE(normalLines(round.explanation()),
                 normalLines(sourceText(QStringLiteral("TC002/") + section + QStringLiteral("/px.txt"))));
        QVERIFY(!round.questionText().isEmpty());

        // The set in plain text lives only as long as the round.
        const QString ownUnpack = round.unpackFolder();
        QVERIFY(QDir(ownUnpack).exists());
        QVERIFY(!ownUnpack.startsWith(env->appDir()));
    }

    // The set in plain text (with its answers) lies in a folder only its owner may enter, for the round only.
    void unpackFolderGoesWithTheRound()
    {
        QString unpack;
        {
            // The braces end the round's lifetime, so the check after them sees what destruction
            // left behind.
            PracticeRound round({1, 2}, bankDir, workRoot);
            QVERIFY(round.open().ok());
            unpack = round.unpackFolder();
            QVERIFY(QFileInfo::exists(unpack + QStringLiteral("/Resource/download.ini")));
            QString folder = unpack;
            bool ownerOnly = false;
            // Walks up from the unpack folder and passes if at least one folder on the way grants
            // neither group nor others read or execute access. Such a folder keeps everything
            // below it from everyone but the owner. The walk stops at the temp path (not inspected
            // itself) or at a one-character root.
            while (folder != QDir::tempPath() && folder.size() > 1) {
                const QFileDevice::Permissions p = QFileInfo(folder).permissions();
                if (!(p & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                           QFileDevice::ExeGroup))) {
                    ownerOnly = true;
                }
                folder = QFileInfo(folder).absolutePath();
            }
            QVERIFY2(ownerOnly, qPrintable(unpack));
        }
        QVERIFY(!QFileInfo::exists(unpack));
    }

    void openFailures_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("error");
        // Sets 0 and 11 and question 4 are numbers outside the accepted ranges. Set 5 is a valid
        // number for which init packed no archive.
        QTest::newRow("set 0") << 0 << 1 << int(paper::SetOpenError::BadNumber);
        QTest::newRow("set 11") << 11 << 1 << int(paper::SetOpenError::BadNumber);
        QTest::newRow("question 4") << 1 << 4 << int(paper::SetOpenError::BadNumber);
        QTest::newRow("archive missing") << 5 << 1 << int(paper::SetOpenError::MissingArchive);
    }

    void openFailures()
    {
        QFETCH(int, set);
        QFETCH(int, question);
        QFETCH(int, error);
        PracticeRound round({set, question}, bankDir, workRoot);
        // Compared as int because the data column stores the enum as int.
        QCOMPARE(int(round.open().error), error);
        QVERIFY(!round.isOpen());
        // A failed open creates no work root, and grading an unopened round throws instead of
        // returning a result.
        QVERIFY(!QFileInfo::exists(workRoot));
        QVERIFY_THROWS_EXCEPTION(platform::Failure, round.grade({}));
    }

    // Work left in the working folder is continued by a later round; "再做一次" hands the program out afresh.
    void keepWorkAndRestart()
    {
        // The first round leaves the candidate's text in BLANK1.C and is destroyed. open(true)
        // then finds that text again, and restart() puts the hand-out back and removes a leftover
        // OUT.DAT. Finally open(false) replaces the edited file with the hand-out.
        const QString mine = QStringLiteral("/* 我的程序 */\r\n");
        QString handOut;
        {
            PracticeRound round({1, 1}, bankDir, workRoot);
            QVERIFY(round.open().ok());
            handOut = platform::gbk::decode(TestEnv::readFile(round.workFolder() + QStringLiteral("/BLANK1.C")));
            TestEnv::writeGbk(round.workFolder() + QStringLiteral("/BLANK1.C"), mine);
        }
        PracticeRound again({1, 1}, bankDir, workRoot);
        QVERIFY(again.open(true).ok());
        const QString file = again.workFolder() + QStringLiteral("/BLANK1.C");
        QCOMPARE(platform::gbk::decode(TestEnv::readFile(file)), mine);
        TestEnv::writeGbk(again.workFolder() + QStringLiteral("/OUT.DAT"), QStringLiteral("stale\r\n"));
        QVERIFY(again.restart());
        QCOMPARE(platform::gbk::decode(TestEnv::readFile(file)), handOut);
        QVERIFY(!QFileInfo::exists(again.workFolder() + QStringLiteral("/OUT.DAT")));

        TestEnv::writeGbk(file, mine);
        PracticeRound fresh({1, 1}, bankDir, workRoot);
        QVERIFY(fresh.open(false).ok());
        QCOMPARE(platform::gbk::decode(TestEnv::readFile(file)), handOut);
    }

    void gradesOnlyThatQuestion_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("question");
        QTest::addColumn<bool>("reference");
        QTest::addColumn<int>("marks");
        // The reference program earns 30 on the fill-in and correction questions, and the hand-out
        // earns 0. The design question with no OUT.DAT also earns 0.
        QTest::newRow("set 1 fill-in, reference") << 1 << 1 << true << 30;
        QTest::newRow("set 1 fill-in, as handed out") << 1 << 1 << false << 0;
        QTest::newRow("set 2 correction, reference") << 2 << 2 << true << 30;
        QTest::newRow("set 2 correction, as handed out") << 2 << 2 << false << 0;
        QTest::newRow("set 1 design, no result file") << 1 << 3 << false << 0;
    }

    void gradesOnlyThatQuestion()
    {
        QFETCH(int, set);
        QFETCH(int, question);
        QFETCH(bool, reference);
        QFETCH(int, marks);
        PracticeRound round({set, question}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        if (reference) {
            writeReference(round);
        }
        const PracticeResult r = round.grade({QStringLiteral("240100010001"), QStringLiteral("张三")});

        QCOMPARE(int(r.graded.gGradeTotal), marks);
        QCOMPARE(int(r.record->PrsScore()), marks);
        QCOMPARE(r.record->PrgNumber(), QString::number(question));
        QCOMPARE(r.attempt.mode, Mode::Practice);
        QCOMPARE(r.attempt.set, set);
        QCOMPARE(r.attempt.ticket, QStringLiteral("240100010001"));
        QCOMPARE(r.attempt.name, QStringLiteral("张三"));
        // Ordered blank, modi, prog so that index question-1 is the practised question. Only that
        // slot may hold a value.
        const std::array<std::optional<qint16>, 3> scores{r.attempt.blank, r.attempt.modi, r.attempt.prog};
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(scores[std::size_t(i - 1)].has_value(), i == question);
        }
        QCOMPARE(int(*scores[std::size_t(question - 1)]), marks);
        // A practice attempt never carries a total.
        QVERIFY(!r.attempt.total);
        QVERIFY(r.attempt.handedIn.isValid());
        // One point record for each entry of gPointErrors.
        QCOMPARE(r.attempt.points.size(), r.graded.gPointErrors.size());
        QVERIFY(!r.attempt.points.isEmpty());
        int earned = 0;
        for (const PointRecord &p : r.attempt.points) {
            QCOMPARE(p.question, question);
            // A point counts as earned exactly when its marks are above zero, and it never has an
            // error text when earned. The marks of all points add up to the question's score.
            QCOMPARE(p.earned, p.marks > 0);
            if (!p.error.isEmpty()) {
                QVERIFY(!p.earned);
            }
            earned += p.marks;
        }
        QCOMPARE(earned, marks);
        // The page has no error text only when the reference program was graded.
        QCOMPARE(r.page.errorText.isEmpty(), reference);
        // Every point of a question as handed out is missed, also those without an error text of their own.
        if (!reference) {
            for (const PointRecord &p : r.attempt.points) {
                QVERIFY(!p.earned);
            }
        }
    }

    // The practice page is the page the results window shows for the same record.
    void pageIsTheResultsWindowsPage_data()
    {
        QTest::addColumn<int>("question");
        QTest::newRow("fill-in") << 1;
        QTest::newRow("correction") << 2;
        QTest::newRow("design") << 3;
    }

    void pageIsTheResultsWindowsPage()
    {
        QFETCH(int, question);
        PracticeRound round({1, question}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        // Graded with an empty candidate and the hand-out as it is, so there is always error text
        // to compare.
        const PracticeResult r = round.grade({});
        QVERIFY(!r.page.errorText.isEmpty());

        // A paper with only this question's record is shown by the results pages. Next() is called
        // until the page number reaches the question, with pages numbered from 1 like questions.
        grading::GradedPaper paper;
        paper.records[std::size_t(question - 1)] = r.record;
        review::ResultsPages pages(paper.records);
        review::QuestionPage shown = pages.Open();
        while (shown.page < question) {
            shown = pages.Next();
        }
        QCOMPARE(r.page.errorText, shown.errorText);
        QCOMPARE(r.page.marks, shown.marks);
        QCOMPARE(r.page.fullMarks, shown.fullMarks);
        QCOMPARE(r.page.questionText, shown.questionText);
        QCOMPARE(r.page.questionText, round.questionText());
        // fullMarks is shown as text, so it is compared with the number from questions() turned
        // into a string.
        QCOMPARE(r.page.fullMarks, QString::number(startup::questions()[std::size_t(question - 1)].fullMarks));
        if (question < 3) {
            // The candidate's unfilled line and the correct line, as on the results window.
            QVERIFY(r.page.errorText.contains(QStringLiteral("您做的答案是：")));
            QVERIFY(r.page.errorText.contains(QStringLiteral("正确的答案是：")));
        }
    }

    // Attempts go into the history as practice: only the practised question's marks, no total, its points; a point
    // missed and later earned is mastered, so the notebook has nothing left to practise.
    void recordedAsPractice()
    {
        // Both grades come from one round: first the hand-out (missed), then the reference
        // (earned). Recording only the missed attempt makes {2, 2} the next question to practise.
        PracticeRound round({2, 2}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        const PracticeResult missed = round.grade({QStringLiteral("240100010001"), QStringLiteral("张三")});
        writeReference(round);
        const PracticeResult earned = round.grade({QStringLiteral("240100010001"), QStringLiteral("张三")});

        HistoryStore store(env->root() + QStringLiteral("/history.sqlite"));
        QVERIFY2(store.open(), qPrintable(store.error()));
        QVERIFY2(store.record(missed.attempt) > 0, qPrintable(store.error()));
        QVERIFY(nextUnmastered(store.notebook()) == (PracticeChoice{2, 2}));
        QVERIFY2(store.record(earned.attempt) > 0, qPrintable(store.error()));

        const QList<ExamRecord> exams = store.exams();
        QCOMPARE(exams.size(), 2);
        for (const ExamRecord &e : exams) {
            QCOMPARE(e.mode, Mode::Practice);
            QCOMPARE(e.set, 2);
            QCOMPARE(e.ticket, QStringLiteral("240100010001"));
            // Only the correction slot (modi) holds a value in each practice record, and there is
            // no total.
            QVERIFY(!e.blank && e.modi && !e.prog && !e.total);
        }
        // exams() lists the attempts in the order they were recorded: the missed one with 0, then
        // the earned one with 30.
        QCOMPARE(int(*exams[0].modi), 0);
        QCOMPARE(int(*exams[1].modi), 30);
        QCOMPARE(store.points(exams[0].id).size(), missed.attempt.points.size());
        QVERIFY(!store.points(exams[0].id).isEmpty());
        const QList<NotebookEntry> notebook = store.notebook();
        // The notebook keeps one entry per point of the missed attempt. Once the earned attempt is
        // recorded every entry is mastered, so no choice remains.
        QCOMPARE(notebook.size(), missed.attempt.points.size());
        QVERIFY(!nextUnmastered(notebook));
    }

    // Only the design question runs its program before grading, with nothing typed for it.
    void onlyTheDesignQuestionRunsFirst()
    {
        for (int question = 1; question <= 3; ++question) {
            PracticeRound round({1, question}, bankDir, workRoot);
            // Before open() the round knows no question kind and reports no run.
            QVERIFY(!round.runsBeforeGrading()); // not open yet
            QVERIFY(round.open().ok());
            QCOMPARE(round.runsBeforeGrading(), question == 3);
            QCOMPARE(round.resultFile(), question == 3 ? QStringLiteral("OUT.DAT") : QString());
        }
        PracticeRound round({1, 3}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        // The design run compiles PROG1.C and feeds it empty standard input.
        QCOMPARE(round.gradingRun().fileName, QStringLiteral("PROG1.C"));
        QCOMPARE(round.gradingRun().standardInput, QString());
    }

    // A result file older than the program stands for an earlier program: never graded, and 评分 says why.
    void staleResultRefused()
    {
        PracticeRound round({1, 3}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        const QString out = round.workFolder() + QStringLiteral("/OUT.DAT");
        // The program is touched to now. With no OUT.DAT present nothing is stale: a missing
        // result is not an old one.
        touch(round.workFolder() + QStringLiteral("/PROG1.C")); // changed now
        QCOMPARE(round.staleResult(), QString());               // none there
        // Backdated by 60 seconds, the result is older than the program and gradeNow refuses. The
        // reason is the stale text followed by the request to compile and run first.
        writeBytes(out, expectedResult(QStringLiteral("TC001")), QDateTime::currentDateTime().addSecs(-60));
        QCOMPARE(round.staleResult(),
                 QStringLiteral("结果文件OUT.DAT是程序PROG1.C修改以前运行得到的，不能代表现在的程序"));
        const GradeAttempt a = round.gradeNow({});
        QCOMPARE(a.outcome, GradeAttempt::Outcome::Refused);
        QVERIFY(!a.result);
        QCOMPARE(a.reason, round.staleResult() + QStringLiteral("。请先编译运行程序，再评分。"));

        // Rewritten without a time, the result is newer than the program. Its content, the full
        // expected output, earns 40 although the program is still the hand-out.
        writeBytes(out, expectedResult(QStringLiteral("TC001"))); // written after the program
        QCOMPARE(round.staleResult(), QString());
        const GradeAttempt b = round.gradeNow({});
        QCOMPARE(b.outcome, GradeAttempt::Outcome::Graded);
        QCOMPARE(int(b.result->graded.gGradeTotal), 40);

        // The other questions are graded from the candidate's lines: no result file is asked about.
        PracticeRound blank({1, 1}, bankDir, workRoot);
        QVERIFY(blank.open().ok());
        QCOMPARE(blank.gradeNow({}).outcome, GradeAttempt::Outcome::Graded);
    }

    // What the compile-and-run before 评分 came to decides whether the design question is graded: only a program
    // that ran to its end (or, where nothing can run here, a result file newer than the program) is.
    void gradeAfterRun_data()
    {
        using Stage = desk::editor::RunOutcome::Stage;
        // A resultAge of -1 writes the result 5 seconds in the future, a positive value backdates
        // it by that many seconds, and 0 writes none.
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("resultAge"); // seconds the result file is older than the program; -1: newer; 0: none
        QTest::addColumn<bool>("graded");
        QTest::addColumn<QString>("reason"); // graded: the note; refused: the start of the reason
        QTest::newRow("ran, wrote its result") << Stage::Ran << "" << -1 << true << "";
        QTest::newRow("ran, wrote none, none there") << Stage::Ran << "" << 0 << true << "";
        QTest::newRow("ran, wrote none, an old one there")
            << Stage::Ran << "" << 60 << false
            << "程序运行结束，但没有写出结果文件OUT.DAT（结果文件OUT.DAT是程序PROG1.C修改以前";
        QTest::newRow("compile errors") << Stage::Failed << "2 个错误" << -1 << false
                                        << "程序编译未通过（2 个错误），无法运行";
        QTest::newRow("timed out") << Stage::TimedOut << "运行超时" << -1 << false << "程序运行超时";
        QTest::newRow("crashed") << Stage::Crashed << "段错误" << -1 << false << "程序运行异常结束（段错误）";
        QTest::newRow("stopped") << Stage::Stopped << "已停止" << -1 << false << "程序的运行已停止";
        QTest::newRow("no program file") << Stage::NoFile << "找不到程序文件 PROG1.C" << -1 << false
                                         << "无法评分：找不到程序文件 PROG1.C";
        QTest::newRow("nothing runs here, newer result")
            << Stage::NotRun << "没有C编译器" << -1 << true << "本机无法编译运行程序，按练习文件夹中的OUT.DAT评分。";
        QTest::newRow("nothing runs here, old result")
            << Stage::NotRun << "没有C编译器" << 60 << false << "本机无法编译运行程序（没有C编译器）";
        QTest::newRow("nothing runs here, no result")
            << Stage::NotRun << "没有C编译器" << 0 << false << "本机无法编译运行程序（没有C编译器）";
    }

    void gradeAfterRun()
    {
        QFETCH(desk::editor::RunOutcome::Stage, stage);
        QFETCH(QString, summary);
        QFETCH(int, resultAge);
        QFETCH(bool, graded);
        QFETCH(QString, reason);
        PracticeRound round({1, 3}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        // The reference is written and touched first, so the program's time is now and the
        // result's age is measured from it.
        writeReference(round);
        if (resultAge != 0) {
            writeBytes(round.workFolder() + QStringLiteral("/OUT.DAT"), expectedResult(QStringLiteral("TC001")),
                       QDateTime::currentDateTime().addSecs(resultAge > 0 ? -resultAge : 5));
        }
        desk::editor::RunOutcome run;
        run.stage = stage;
        run.fileName = QStringLiteral("PROG1.C");
        run.summary = summary;
        if (stage == desk::editor::RunOutcome::Stage::Failed) {
            run.diagnostics = {
                {12, 5, desk::editor::Diagnostic::Kind::Error, {}, QStringLiteral("expected ';' before '}' token"), {}},
                {3, 1, desk::editor::Diagnostic::Kind::Warning, {}, QStringLiteral("unused variable 'k'"), {}}};
        }
        const GradeAttempt a = round.gradeAfterRun({QStringLiteral("240100010001"), QStringLiteral("张三")}, run);
        QCOMPARE(a.outcome, graded ? GradeAttempt::Outcome::Graded : GradeAttempt::Outcome::Refused);
        QCOMPARE(a.result.has_value(), graded);
        if (graded) {
            QCOMPARE(a.note, reason);
            // A run that wrote no result and left none is still graded, but earns 0. Every other
            // graded row has the expected result and earns 40.
            QCOMPARE(int(a.result->graded.gGradeTotal), resultAge == 0 ? 0 : 40);
            QCOMPARE(a.result->attempt.prog, std::optional<qint16>(resultAge == 0 ? 0 : 40));
        } else {
            QVERIFY2(a.reason.startsWith(reason), qPrintable(a.reason));
            // Every refusal says that nothing was graded or recorded.
            QVERIFY(a.reason.contains(QStringLiteral("本次没有评分，也不记入成绩记录。")));
        }
        if (stage == desk::editor::RunOutcome::Stage::Failed) {
            // The compiler's errors with their lines, not its warnings.
            QVERIFY(a.reason.contains(QStringLiteral("第12行：expected ';' before '}' token")));
            QVERIFY(!a.reason.contains(QStringLiteral("unused variable")));
        }
    }

    // The fault a student met: the function fixed but not run again, OUT.DAT still the old program's. 评分 runs the
    // program as it is now and grades what that run wrote.
    void fixedProgramGradedNotItsOldResult()
    {
        // Needs a working C compiler on this machine, and is skipped otherwise.
        SKIP_UNLESS_PROGRAMS_RUN();
        PracticeRound round({1, 3}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        // The hand-out (an empty function) run once: its OUT.DAT earns nothing.
        desk::editor::RunOutcome run =
            grading::editor::runInFolder(round.workFolder(), round.gradingRun(), grading::editor::editorSettings());
        QCOMPARE(run.stage, desk::editor::RunOutcome::Stage::Ran);
        QCOMPARE(int(round.gradeAfterRun({}, run).result->graded.gGradeTotal), 0);
        // A minute later the function is fixed and saved, and not run.
        QFile out(round.workFolder() + QStringLiteral("/OUT.DAT"));
        QVERIFY(out.open(QIODevice::ReadWrite));
        QVERIFY(out.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        out.close();
        writeReference(round);
        QCOMPARE(round.gradeNow({}).outcome, GradeAttempt::Outcome::Refused);

        // Running again lets the fixed program write a fresh OUT.DAT, which earns full marks with
        // no error text.
        run = grading::editor::runInFolder(round.workFolder(), round.gradingRun(), grading::editor::editorSettings());
        QCOMPARE(run.stage, desk::editor::RunOutcome::Stage::Ran);
        const GradeAttempt a = round.gradeAfterRun({}, run);
        QCOMPARE(a.outcome, GradeAttempt::Outcome::Graded);
        QCOMPARE(int(a.result->graded.gGradeTotal), 40);
        QVERIFY(a.result->page.errorText.isEmpty());
    }

    // A missed design group keeps the expected text and the line the program wrote, on the page and in the
    // attempt's points, which the notebook shows as 正确答案 and 你的答案.
    void designMissKeepsExpectedAndWritten()
    {
        PracticeRound round({1, 3}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        QByteArray result = expectedResult(QStringLiteral("TC001"));
        // Group 3 differs only in its last digit. Counting from 1, "#3:a4b4c4x2y2z" is 14
        // characters, so the page reports the difference from the 15th character and brackets that
        // character with 「」 in both lines.
        const QByteArray right = "#3:a4b4c4x2y2z2;";
        const QByteArray wrong = "#3:a4b4c4x2y2z3;";
        QVERIFY(result.contains(right));
        result.replace(right, wrong);
        // Written 5 seconds ahead of the program so it is not stale. One of four groups missed
        // takes the 40 down to 30.
        writeBytes(round.workFolder() + QStringLiteral("/OUT.DAT"), result, QDateTime::currentDateTime().addSecs(5));
        const GradeAttempt a = round.gradeNow({});
        QCOMPARE(a.outcome, GradeAttempt::Outcome::Graded);
        QCOMPARE(int(a.result->graded.gGradeTotal), 30);
        QVERIFY2(a.result->page.errorText.contains(
                     QStringLiteral("第3组数据结果错误\r\n应写出的结果：  #3:a4b4c4x2y2z「2」;\r\n"
                                    "程序写出的是：  #3:a4b4c4x2y2z「3」;\r\n（第15个字符起不同）\r\n")),
                 qPrintable(a.result->page.errorText));
        const QList<PointRecord> &points = a.result->attempt.points;
        // One point per group; index 2 is group 3. It keeps the expected line as key and the
        // written line as answer.
        QCOMPARE(points.size(), 4);
        QVERIFY(!points[2].earned);
        QCOMPARE(points[2].key, QString::fromLatin1(right));
        QCOMPARE(points[2].answer, QString::fromLatin1(wrong));

        HistoryStore store(env->root() + QStringLiteral("/history.sqlite"));
        QVERIFY2(store.open(), qPrintable(store.error()));
        QVERIFY2(store.record(a.result->attempt) > 0, qPrintable(store.error()));
        const QList<NotebookEntry> notebook = store.notebook();
        // Only the missed group enters the notebook, with the same key and answer as the attempt's
        // point.
        QCOMPARE(notebook.size(), 1);
        QCOMPARE(notebook[0].answer, QString::fromLatin1(wrong));
        QCOMPARE(notebook[0].key, QString::fromLatin1(right));
    }

    // "再练此题" asks only when the working folder holds the candidate's own program from an earlier round.
    void earlierWorkFound()
    {
        {
            // On a first open nothing is there, and on the second the file is still exactly the
            // hand-out, so neither counts as earlier work. Only after the candidate's own text is
            // written does the third open report it.
            PracticeRound round({1, 1}, bankDir, workRoot);
            QVERIFY(round.open().ok());
            QVERIFY(!round.keptEarlierWork()); // nothing there before
        }
        {
            PracticeRound round({1, 1}, bankDir, workRoot);
            QVERIFY(round.open().ok());
            QVERIFY(!round.keptEarlierWork()); // the hand-out as it was handed out
            TestEnv::writeGbk(round.workFolder() + QStringLiteral("/BLANK1.C"), QStringLiteral("/* 我的 */\r\n"));
        }
        PracticeRound round({1, 1}, bankDir, workRoot);
        QVERIFY(round.open().ok());
        QVERIFY(round.keptEarlierWork());
        // restart() hands the program out again, so it no longer counts as earlier work.
        // open(false) discards the edited file in the same way.
        QVERIFY(round.restart());
        QVERIFY(!round.keptEarlierWork());
        TestEnv::writeGbk(round.workFolder() + QStringLiteral("/BLANK1.C"), QStringLiteral("/* 我的 */\r\n"));
        PracticeRound fresh({1, 1}, bankDir, workRoot);
        QVERIFY(fresh.open(false).ok());
        QVERIFY(!fresh.keptEarlierWork());
    }

    void explanationOfAnySet()
    {
        // Set 2, question 3 is read from the archive's prog section: the question text and
        // explanation come back with the set and "3".
        const std::optional<review::ConstrueView> v = readExplanation({2, 3}, bankDir);
        QVERIFY(v);
        QCOMPARE(v->set, 2);
        QCOMPARE(v->prgNumber, QStringLiteral("3"));
        QCOMPARE(normalLines(v->questionText), normalLines(sourceText(QStringLiteral("TC002/prog/tm.txt"))));
        QCOMPARE(normalLines(v->explanation), normalLines(sourceText(QStringLiteral("TC002/prog/px.txt"))));
        // Set 3 has no packed archive and question 0 is out of range; both give no view. Reading
        // never creates the practice folder.
        QVERIFY(!readExplanation({3, 1}, bankDir)); // no archive
        QVERIFY(!readExplanation({1, 0}, bankDir));
        QVERIFY(!QFileInfo::exists(workRoot)); // reading hands nothing out
    }

    void nextUnmasteredChoice_data()
    {
        QTest::addColumn<QList<NotebookEntry>>("notebook");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("question");
        // Builds an entry with only set, question, point and mastered set. The other fields keep
        // their defaults.
        const auto entry = [](int set, int question, int point, bool mastered) {
            NotebookEntry e;
            e.set = set;
            e.question = question;
            e.point = point;
            e.mastered = mastered;
            return e;
        };
        // A set of 0 in a row means no choice is expected.
        QTest::newRow("empty") << QList<NotebookEntry>{} << 0 << 0;
        QTest::newRow("all mastered") << QList<NotebookEntry>{entry(1, 1, 0, true), entry(4, 2, 1, true)} << 0 << 0;
        QTest::newRow("one") << QList<NotebookEntry>{entry(3, 2, 1, false)} << 3 << 2;
        QTest::newRow("mastered first passed over")
            << QList<NotebookEntry>{entry(1, 1, 0, true), entry(1, 3, 0, false)} << 1 << 3;
        QTest::newRow("lowest set first, whatever the order")
            << QList<NotebookEntry>{entry(7, 1, 0, false), entry(2, 3, 2, false), entry(5, 1, 0, false)} << 2 << 3;
        // The lowest set is taken first, then the lowest question within it. A mastered point of
        // question 2 does not keep its other, unmastered point from being chosen.
        QTest::newRow("then lowest question")
            << QList<NotebookEntry>{entry(2, 3, 0, false), entry(2, 2, 4, false), entry(2, 2, 0, true)} << 2 << 2;
        QTest::newRow("one point of a question still missed")
            << QList<NotebookEntry>{entry(1, 1, 0, true), entry(1, 1, 1, false), entry(1, 2, 0, false)} << 1 << 1;
        // Sets 0 and 11 and questions 0 and 4 are passed over. Set 9 is chosen although no archive
        // exists, since nextUnmastered is given no bank.
        QTest::newRow("entries outside the bank passed over")
            << QList<NotebookEntry>{entry(0, 1, 0, false), entry(11, 1, 0, false), entry(3, 0, 0, false),
                                    entry(3, 4, 0, false), entry(9, 1, 0, false)}
            << 9 << 1;
    }

    void nextUnmasteredChoice()
    {
        QFETCH(QList<NotebookEntry>, notebook);
        QFETCH(int, set);
        QFETCH(int, question);
        const std::optional<PracticeChoice> next = nextUnmastered(notebook);
        if (set == 0) {
            QVERIFY(!next);
        } else {
            QVERIFY(next);
            QCOMPARE(next->set, set);
            QCOMPARE(next->question, question);
        }
    }
};

// No widgets are made, so the test runs without a widget application.
QTEST_GUILESS_MAIN(PracticeRoundTest)
#include "tst_practiceround.moc"
