/*
 * Tests the hand-in path of the grading code against a paper that the desk fixture writes into a
 * fresh test environment. Each hand-in test queues one answer to the score question and calls
 * HandIn through a helper that asks through the platform dialogs. It then checks the outcome, the
 * status file ZELT_2TC.ini in the result folder, the graded records, and what is left of the
 * examinee folder and of the saved copy under the application folder. Yes leads to the status file
 * and grading; No leads to saving the exam state and removing the examinee folder. WriteStatusFile
 * and GradePaper are also tested on their own.
 */
#include "TestEnv.h"

#include "../desk/DeskFixture.h"

#include "grading/HandIn.h"
#include "grading/TcScoreClss.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Public.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace zelt;

namespace
{
// The exact text the recorded box must show; checkOnlyScoreQuestion compares it with the first
// shown box, so it has to match grading::scoreQuestion() character for character.
const QString kScoreQuestion = QStringLiteral("您是否想知道考试成绩？(真实考试过程中没有此选项)");

// Asks the score question in a box, as the session does.
bool askInBox()
{
    // Only Yes returns true; No or any other answer counts as declining the score. The answer is
    // taken from the test environment's queue, so each hand-in test queues exactly one before
    // calling handIn.
    return platform::dialogs().message(grading::scoreQuestion(), grading::scoreQuestionCaption(),
                                       platform::Dialogs::Buttons::YesNo,
                                       platform::Dialogs::Icon::None) == platform::Dialogs::Answer::Yes;
}

grading::GradedHandIn handIn(startup::ExamState &state, const QString &time)
{
    // HandIn receives the asking callback and decides itself whether and when the question is
    // shown; the tests then check that it was shown once.
    return grading::HandIn(state, time, askInBox);
}
} // namespace

class HandInTest : public QObject
{
    Q_OBJECT

  private:
    // Built anew in init and released in cleanup, so each test starts from an empty root with its
    // own dialog record and answer queue.
    std::unique_ptr<TestEnv> env;
    // Filled by deskfixture::writePaper in init; tests clear ResFolder or reset question sets on
    // it to force the failing paths.
    std::unique_ptr<zelt::startup::ExamState> state; ///< the exam of the running test

    // Turns the Windows-style path under ResFolder into the host file, so a test can plant a file
    // there beforehand and read the written bytes back.
    QString statusHost() const { return TestEnv::host(state->ResFolder + QStringLiteral("\\ZELT_2TC.ini")); }

    // The score question was the one box shown, with its caption and buttons; no answer is left over.
    void checkOnlyScoreQuestion()
    {
        const auto &shown = env->dialogs().shown;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, kScoreQuestion);
        QCOMPARE(shown[0].caption, QStringLiteral("信息提示"));
        QCOMPARE(shown[0].buttons, platform::Dialogs::Buttons::YesNo);
        // An empty queue proves the one queued answer was consumed by this box, so the question
        // was really asked.
        QVERIFY(env->dialogs().answers.empty());
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        state = std::make_unique<zelt::startup::ExamState>();
        deskfixture::writePaper(*state, env->root() + QStringLiteral("/set"));
    }
    void cleanup() { env.reset(); }

    void statusFileBytes_data()
    {
        // Each row gives the displayed time, the draw number and the exact file bytes: a [status]
        // section, then time and TestNO lines, each ending in a slash and CRLF; "00:41:07" with 3
        // gives time=00:41:07/ and TestNO=3/.
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("drawNo");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("set 3") << "00:41:07" << 3 << QByteArray("[status]\r\ntime=00:41:07/\r\nTestNO=3/\r\n");
        QTest::newRow("set 10, time up") << "00:00:00" << 10
                                         << QByteArray("[status]\r\ntime=00:00:00/\r\nTestNO=10/\r\n");
        // The displayed text is written as it is, also when it is not in the written form.
        QTest::newRow("kept text") << "1:30:00" << 1 << QByteArray("[status]\r\ntime=1:30:00/\r\nTestNO=1/\r\n");
    }

    void statusFileBytes()
    {
        QFETCH(QString, time);
        QFETCH(int, drawNo);
        QFETCH(QByteArray, bytes);
        // An earlier, longer file is replaced completely.
        TestEnv::writeFile(statusHost(), QByteArray(200, 'x'));
        // The row's int is narrowed to qint16, the type WriteStatusFile takes for the draw number.
        grading::WriteStatusFile(*state, time, qint16(drawNo));
        // Comparing the whole file proves none of the 200 planted bytes remain after the shorter
        // content.
        QCOMPARE(TestEnv::readFile(statusHost()), bytes);
    }

    // With no result folder, WriteStatusFile must throw a platform::Failure whose description
    // names the file, instead of writing the bare file name somewhere else.
    void statusFileRefusesEmptyResFolder()
    {
        state->ResFolder.clear();
        try {
            grading::WriteStatusFile(*state, QStringLiteral("00:10:00"), 3);
            QFAIL("an empty ResFolder was accepted");
        } catch (const platform::Failure &e) {
            QVERIFY(e.description().contains(QStringLiteral("ZELT_2TC.ini")));
        }
        // Nothing landed in the root of a drive.
        QVERIFY(!QFileInfo::exists(env->drives() + QStringLiteral("/drive_c/ZELT_2TC.ini")));
        // The two checks cover the drive_c root and the drives folder itself.
        QVERIFY(!QFileInfo::exists(env->drives() + QStringLiteral("/ZELT_2TC.ini")));
    }

    void gradedHandIn()
    {
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        const grading::GradedHandIn r = handIn(*state, QStringLiteral("00:41:07"));
        QCOMPARE(r.outcome, desk::HandInOutcome::Graded);
        QVERIFY(r.failure.isEmpty());
        checkOnlyScoreQuestion();
        // TestNO=3 is the draw number of the paper the fixture wrote; the time is the text passed
        // to handIn.
        QCOMPARE(TestEnv::readFile(statusHost()), QByteArray("[status]\r\ntime=00:41:07/\r\nTestNO=3/\r\n"));

        const startup::ExamState &g = *state;
        const grading::GradedPaper &paper = r.paper;
        QVERIFY(paper.complete());
        QVERIFY(!paper.failure);
        // The three records are compared in paper order; record i carries program number i+1.
        const QList<std::shared_ptr<grading::TcScoreClss>> records{paper.records[0], paper.records[1],
                                                                   paper.records[2]};
        // Point totals per question: 30 + 30 + 40 = 100, which is also the FullScore every record
        // reports.
        const QList<qint16> full{30, 30, 40};
        const QList<qint16> earned{10, 30, 40};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(records[i]->FullScore(), qint16(100));
            QCOMPARE(records[i]->PrsFullScore(), full[i]);
            QCOMPARE(records[i]->PrsScore(), earned[i]);
            QCOMPARE(records[i]->PrgNumber(), QString::number(i + 1));
        }
        // The first record earned only its first point (10 of 30): its error list is empty for
        // that point and holds a text for points 2 and 3, matching PointEarned.
        QCOMPARE(records[0]->ErrorStr(),
                 (QStringList{"", QStringLiteral("第2处填空错误"), QStringLiteral("第3处填空错误")}));
        QCOMPARE(records[0]->PointEarned(), (QList<bool>{true, false, false}));
        // Record 0 carries the blank set's question text, so it is the blank question.
        QCOMPARE(records[0]->PrgTm(), g.BlankSet->TestTM());
        // A graded hand-in keeps the examinee folder and saves nothing.
        QVERIFY(startup::FolderExists(platform::fixed::examineeFolder()));
        QVERIFY(!g.StateSaved);
        // No Reload folder means no exam state was saved on the graded path.
        QVERIFY(!QFileInfo::exists(env->appDir() + QStringLiteral("/Reload")));
    }

    void gradedHandInStopsAtUnwritableStatusFile()
    {
        // A folder in the status file's place: no user, root included, can write the file.
        QDir().mkpath(statusHost());
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        const grading::GradedHandIn r = handIn(*state, QStringLiteral("00:41:07"));
        QCOMPARE(r.outcome, desk::HandInOutcome::Stopped);
        QVERIFY(r.failure.contains(QStringLiteral("ZELT_2TC.ini")));
        // The score question was still asked, so the status file is written only after the answer.
        checkOnlyScoreQuestion();
        // Nothing after the failed step ran: nothing was graded.
        QVERIFY(!r.paper.records[0] && !r.paper.records[1] && !r.paper.records[2]);
        QVERIFY(startup::FolderExists(platform::fixed::examineeFolder()));
    }

    void gradedHandInStopsWithoutResFolder()
    {
        state->ResFolder.clear();
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        // The empty ResFolder no longer escapes as an exception: HandIn turns it into a Stopped
        // outcome with a failure text.
        const grading::GradedHandIn r = handIn(*state, QStringLiteral("00:41:07"));
        QCOMPARE(r.outcome, desk::HandInOutcome::Stopped);
        QVERIFY(!r.failure.isEmpty());
        QVERIFY(!r.paper.records[0]);
    }

    void gradedHandInStopsAtGradingFailure()
    {
        state->ProgSet.reset();
        env->dialogs().queueAnswer(platform::Dialogs::Answer::Yes);
        // With ProgSet reset the third question cannot be graded; the status file has already been
        // written with this time, and the first two records are filled before grading stops.
        const grading::GradedHandIn r = handIn(*state, QStringLiteral("00:20:00"));
        QCOMPARE(r.outcome, desk::HandInOutcome::Stopped);
        QCOMPARE(r.failure, platform::errors::objectNotSet());
        QCOMPARE(TestEnv::readFile(statusHost()), QByteArray("[status]\r\ntime=00:20:00/\r\nTestNO=3/\r\n"));
        QVERIFY(r.paper.records[0] && r.paper.records[1]);
        QVERIFY(!r.paper.records[2]);
    }

    void gradePaperReportsCompletion()
    {
        // GradePaper alone stops at the first missing set: with ModiSet reset only record 0 is
        // graded, and the optional failure holds objectNotSet.
        QVERIFY(grading::GradePaper(*state).complete());
        state->ModiSet.reset();
        const grading::GradedPaper partial = grading::GradePaper(*state);
        QVERIFY(!partial.complete());
        QCOMPARE(partial.failure.value_or(QString()), platform::errors::objectNotSet());
        QVERIFY(partial.records[0] && !partial.records[1] && !partial.records[2]);
    }

    void leaveWithoutScore()
    {
        // The reload time set here is what the save must write to MyTestTime, quoted and ending in
        // CRLF.
        state->ExamClock->SetReloadTime(QStringLiteral("00:45:10"));
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        const grading::GradedHandIn r = handIn(*state, QStringLiteral("00:45:10"));
        QCOMPARE(r.outcome, desk::HandInOutcome::Left);
        QVERIFY(r.examineeFolderRemoved);
        checkOnlyScoreQuestion();
        QVERIFY(!startup::NameExists(platform::fixed::examineeFolder()));
        QVERIFY(state->StateSaved);
        const QString app = env->appDir();
        // The saved copy holds the examinee's files as GBK bytes, here the fixture's MODI1.C
        // content.
        QCOMPARE(TestEnv::readFile(app + QStringLiteral("/Reload/MODI1.C")),
                 platform::gbk::encode(QStringLiteral("/**********found**********/\r\nx=0;\r\n")));
        QVERIFY(QFileInfo::exists(app + QStringLiteral("/Reload/BLANK1.C")));
        QCOMPARE(TestEnv::readFile(app + QStringLiteral("/MyTestTime")), QByteArray("\"00:45:10\"\r\n"));
        // MyNumberT holds the draw number 3 followed by CRLF.
        QCOMPARE(TestEnv::readFile(app + QStringLiteral("/MyNumberT")), QByteArray("3\r\n"));
        // Nothing graded, no status file.
        QVERIFY(!QFileInfo::exists(statusHost()));
        QVERIFY(!r.paper.records[0]);
    }

    void leaveWhenAlreadySaved()
    {
        // Saved earlier in this run, and the saved copy still holds the folder, the time and the number: no second
        // save (a file only the saved copy has stays), folder removed.
        startup::SaveExamState(*state);
        TestEnv::writeFile(env->appDir() + QStringLiteral("/Reload/marker"), "first save");
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        // The time is read from the clock, so it equals the time the earlier save wrote, and
        // nothing has changed since.
        const desk::HandInResult r = handIn(*state, state->ClockReader->TimeStr());
        QCOMPARE(r.outcome, desk::HandInOutcome::Left);
        QVERIFY(r.examineeFolderRemoved);
        // An empty notice means the candidate is told nothing extra.
        QVERIFY(r.notice.isEmpty());
        QVERIFY(!startup::NameExists(platform::fixed::examineeFolder()));
        QCOMPARE(TestEnv::readFile(env->appDir() + QStringLiteral("/Reload/marker")), QByteArray("first save"));
    }

    void leaveSavesWorkDoneSinceTheLastSave()
    {
        // Saved earlier in this run; the candidate worked on since: saved again with the new work and time.
        startup::SaveExamState(*state);
        deskfixture::writeGbk(platform::fixed::examineeFolder() + QStringLiteral("\\PROG1.C"),
                              QStringLiteral("int main;"));
        // The clock is refreshed and the time read back, so the saved MyTestTime must equal this
        // new time.
        state->ExamClock->RefreshTime();
        const QString time = state->ClockReader->TimeStr();
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        const desk::HandInResult r = handIn(*state, time);
        QCOMPARE(r.outcome, desk::HandInOutcome::Left);
        QVERIFY(r.examineeFolderRemoved);
        // The file written after the first save must reach the saved copy with its new content.
        QCOMPARE(TestEnv::readFile(env->appDir() + QStringLiteral("/Reload/PROG1.C")),
                 platform::gbk::encode(QStringLiteral("int main;")));
        QCOMPARE(TestEnv::readFile(env->appDir() + QStringLiteral("/MyTestTime")),
                 QByteArray("\"") + time.toLatin1() + "\"\r\n");
    }

    void leaveWhoseSaveFailsKeepsTheFolderAndSaysWhy()
    {
        // A non-empty directory at Reload.ready makes the save fail before anything is replaced.
        QDir().mkpath(env->appDir() + QStringLiteral("/Reload.ready/blocker"));
        env->dialogs().queueAnswer(platform::Dialogs::Answer::No);
        const desk::HandInResult r = handIn(*state, QStringLiteral("00:30:00"));
        QCOMPARE(r.outcome, desk::HandInOutcome::Left);
        // The outcome is still Left, but the examinee folder stays and the notice starts with the
        // fixed text checked next.
        QVERIFY(!r.examineeFolderRemoved);
        QVERIFY(r.notice.startsWith(QStringLiteral("考试没有完整保存")));
        // The examinee's files remain in place after the failed save.
        QVERIFY(startup::FileExists(platform::fixed::examineeFolder() + QStringLiteral("\\MODI1.C")));
    }
};

QTEST_GUILESS_MAIN(HandInTest)
#include "tst_handin.moc"
