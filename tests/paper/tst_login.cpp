/*
 * Tests the login flow. splashLogin and useTestEdition set the resource paths, and loginView and
 * noticeView decide what the login and notice windows show. loginOK stores the number and name,
 * checks the keyword and restores a saved exam for the resume keyword. The tests also cover the
 * remembered last login and loginCancel, which saves and removes the examinee folder when the
 * release edition leaves. Saved exams are made by setting a clock with setClock and calling
 * startup::SaveExamState, and a new run is played by assigning a fresh ExamState. Most checks
 * expect no box, because the flow returns its notices for the window to show.
 */
#include "Clock.h"
#include "TestEnv.h"

#include "paper/Login.h"
#include "paper/WindowMessages.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Public.h"

#include <QDir>
#include <QtTest>

using namespace zelt;
using testsupport::setClock;

namespace
{

// The examinee folder in the program's backslashed form; TestEnv::host maps it for host-side
// checks.
const QString kExaminee = QStringLiteral("C:\\WEXAM\\24010001");

// Host path of an item directly in the app folder, where the saves Reload, MyTestTime and
// MyNumberT are written.
QString appItem(const TestEnv &env, const QString &name)
{
    return env.appDir() + QLatin1Char('/') + name;
}

void expectNoMessage(TestEnv &env)
{
    // The test dialogs record every box shown, so a count of zero means the flow showed none.
    QCOMPARE(env.dialogs().shown.size(), 0);
}

// Every queued answer was used: no box was expected that did not come.
void expectQueuesUsed(TestEnv &env)
{
    QVERIFY(env.dialogs().answers.empty());
    QVERIFY(env.dialogs().inputs.empty());
}

} // namespace

// Each slot builds its own TestEnv and ExamState, so saves and remembered logins come only from
// what that slot writes.
class LoginFlowTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // splashLogin runs the preparation callback once and only then sets ResFolder; MarkerFolder is
    // derived from it as ResFolder\TEMP\Resource.
    void splashLoginPreparesThenSetsPaths()
    {
        TestEnv env;
        startup::ExamState state;
        QStringList order;
        paper::splashLogin(state, [&] {
            QVERIFY(state.ResFolder.isEmpty()); // the paths come after the preparation
            order << QStringLiteral("prepare");
        });
        QCOMPARE(order, QStringList{QStringLiteral("prepare")});
        QCOMPARE(state.ResFolder, env.appDir() + QStringLiteral("\\Resource"));
        QCOMPARE(state.MarkerFolder(), env.appDir() + QStringLiteral("\\Resource\\TEMP\\Resource"));
        // TestEnv::host turns the backslashed ResFolder into the host path under appDir with '/'.
        QCOMPARE(TestEnv::host(state.ResFolder), env.appDir() + QStringLiteral("/Resource"));
        expectNoMessage(env);
    }

    // A Failure thrown by the preparation is caught: the paths are still set and no box appears.
    void splashLoginGoesOnAfterAFailedPreparation()
    {
        TestEnv env;
        startup::ExamState state;
        paper::splashLogin(state, [] { throw platform::Failure(QStringLiteral("路径未找到")); });
        QCOMPARE(state.ResFolder, env.appDir() + QStringLiteral("\\Resource"));
        QCOMPARE(state.MarkerFolder(), env.appDir() + QStringLiteral("\\Resource\\TEMP\\Resource"));
        expectNoMessage(env);
    }

    // useTestEdition overrides an Edition already set to the release one and sets the same paths
    // as splashLogin, without calling a preparation step.
    void testEditionSetsItsOwnPaths()
    {
        TestEnv env;
        startup::ExamState state;
        state.Edition = startup::fixed::releaseEdition();
        paper::useTestEdition(state);
        QCOMPARE(state.Edition, QStringLiteral("测试版"));
        QCOMPARE(state.ResFolder, env.appDir() + QStringLiteral("\\Resource"));
        QCOMPARE(state.MarkerFolder(), env.appDir() + QStringLiteral("\\Resource\\TEMP\\Resource"));
        QVERIFY(!startup::NameExists(platform::fixed::vomp())); // no DOS-box folder in this edition
    }

    // The version text shows only in the test edition and the keyword field only when an earlier
    // paper exists; the rows cover all four combinations to show the two are independent.
    void loginView_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("oldPaper");
        QTest::addColumn<bool>("showVersion");
        QTest::addColumn<QString>("versionText");
        QTest::newRow("release, no earlier paper") << QStringLiteral("发行版") << false << false << QString();
        QTest::newRow("release, earlier paper") << QStringLiteral("发行版") << true << false << QString();
        QTest::newRow("test edition") << QStringLiteral("测试版") << false << true << QStringLiteral("测试版");
        QTest::newRow("test edition, earlier paper")
            << QStringLiteral("测试版") << true << true << QStringLiteral("测试版");
    }
    void loginView()
    {
        QFETCH(QString, edition);
        QFETCH(bool, oldPaper);
        QFETCH(bool, showVersion);
        QFETCH(QString, versionText);
        TestEnv env;
        startup::ExamState state;
        state.Edition = edition;
        state.HasOldPaper = oldPaper;
        const paper::LoginView v = zelt::paper::loginView(state);
        QCOMPARE(v.showVersion, showVersion);
        QCOMPARE(v.versionText, versionText);
        QCOMPARE(v.showKeyword, oldPaper);
    }

    // The second save overwrites the first, so only the latest login reads back. A name holding a
    // blank, '=', ';' and '#' comes back unchanged, so those characters survive the stored format.
    void rememberedLoginKeepsTheLatest()
    {
        TestEnv env;
        QVERIFY(!paper::rememberedLogin());
        QVERIFY(paper::rememberLogin({QStringLiteral("240100000001"), QStringLiteral("王五")}));
        QVERIFY(paper::rememberLogin({QStringLiteral("240100000002"), QStringLiteral("赵 六=;#")}));
        const std::optional<paper::RememberedLogin> kept = paper::rememberedLogin();
        QVERIFY(kept);
        QCOMPARE(kept->ticketNumber, QStringLiteral("240100000002"));
        QCOMPARE(kept->name, QStringLiteral("赵 六=;#"));
        // A file without both entries remembers nothing.
        TestEnv::writeFile(paper::rememberedLoginPath(), "[login]\nname=x\n");
        QVERIFY(!paper::rememberedLogin());
    }

    // Only an empty keyword, yuf and qoj are accepted, and they must match exactly: capitals,
    // blanks around the word and full-width letters are all refused.
    void keyword_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("new draw") << QStringLiteral("yuf") << true;
        QTest::newRow("resume") << QStringLiteral("qoj") << true;
        QTest::newRow("resume in capitals") << QStringLiteral("QOJ") << false;
        QTest::newRow("new draw capitalised") << QStringLiteral("Yuf") << false;
        QTest::newRow("leading blank") << QStringLiteral(" qoj") << false;
        QTest::newRow("trailing blank") << QStringLiteral("qoj ") << false;
        QTest::newRow("only a blank") << QStringLiteral(" ") << false;
        QTest::newRow("other word") << QStringLiteral("abc") << false;
        QTest::newRow("full-width letters") << QStringLiteral("ｑｏｊ") << false;
    }
    void keyword()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, accepted);
        TestEnv env;
        startup::ExamState state;
        state.HasOldPaper = true;
        // LoginKey starts as a value no row uses, so a refused keyword can be seen to leave it
        // unchanged.
        state.LoginKey = QStringLiteral("before");
        // A saved exam of set 3 to resume.
        QDir().mkpath(appItem(env, QStringLiteral("Reload")));
        // A Reload folder and a MyNumberT holding "3\r\n" are enough for qoj to count as a restore
        // here.
        TestEnv::writeFile(appItem(env, QStringLiteral("MyNumberT")), "3\r\n");
        const paper::LoginOutcome out = paper::loginOK(state, QStringLiteral("2401"), QStringLiteral("张三"), keyword);
        expectNoMessage(env); // the flow shows nothing: the window shows its notice
        // Name and number are stored in every case, also before a wrong keyword is refused.
        QCOMPARE(state.TestNumber, QStringLiteral("2401"));
        QCOMPARE(state.TestName, QStringLiteral("张三"));
        // Only an accepted login is remembered for the next one.
        const std::optional<paper::RememberedLogin> kept = paper::rememberedLogin();
        QCOMPARE(kept.has_value(), accepted);
        QCOMPARE(zelt::paper::loginView(state).remembered.has_value(), accepted);
        if (accepted) {
            QCOMPARE(kept->ticketNumber, QStringLiteral("2401"));
            QCOMPARE(kept->name, QStringLiteral("张三"));
            // The remembered login is kept under the data folder, not beside the program.
            QVERIFY(paper::rememberedLoginPath().startsWith(env.dataDir()));
            QCOMPARE(out.kind, paper::LoginOutcome::Opened);
            QCOMPARE(state.LoginKey, keyword);
            QCOMPARE(out.restored, keyword == QStringLiteral("qoj"));
            // An accepted keyword returns no notice here, qoj included.
            QVERIFY(!out.notice);
        } else {
            QCOMPARE(out.kind, paper::LoginOutcome::WrongKeyword);
            QCOMPARE(state.LoginKey, QStringLiteral("before"));
            QVERIFY(out.notice);
            QCOMPARE(out.notice->text, QStringLiteral("密码错误,请重输!"));
            // The wrong-keyword notice carries no icon; the window shows it under
            // loginNoticeCaption.
            QCOMPARE(out.notice->icon, platform::Dialogs::Icon::None);
            QCOMPARE(paper::loginNoticeCaption(), QStringLiteral("系统提示"));
        }
    }

    // loginOK does not require a number or a name: empty strings still open, and an empty keyword
    // is a new login that restores nothing.
    void namesAreNotChecked()
    {
        TestEnv env;
        startup::ExamState state;
        const paper::LoginOutcome out = paper::loginOK(state, QString(), QString(), QString());
        QCOMPARE(out.kind, paper::LoginOutcome::Opened);
        QCOMPARE(state.TestNumber, QString());
        QCOMPARE(state.TestName, QString());
        QVERIFY(!out.restored);
        expectNoMessage(env);
    }

    // loginOK writes only the state it is given. A second ExamState with its own number and qoj
    // key stays as it was, and noticeView on it still hides the draw choice because of that key.
    void loginChangesOnlyItsOwnRun()
    {
        TestEnv env;
        startup::ExamState mine;
        startup::ExamState other;
        other.TestNumber = QStringLiteral("2401000999");
        other.LoginKey = QStringLiteral("qoj");
        QCOMPARE(paper::loginOK(mine, QStringLiteral("2401000123"), QStringLiteral("张三"), QStringLiteral("yuf")).kind,
                 paper::LoginOutcome::Opened);
        QCOMPARE(mine.TestNumber, QStringLiteral("2401000123"));
        QCOMPARE(mine.LoginKey, QStringLiteral("yuf"));
        QCOMPARE(other.TestNumber, QStringLiteral("2401000999"));
        QCOMPARE(other.TestName, QString());
        QCOMPARE(other.LoginKey, QStringLiteral("qoj"));
        QCOMPARE(zelt::paper::noticeView(other).ticketNumber, QStringLiteral("2401000999"));
        QVERIFY(!zelt::paper::noticeView(other).showDrawChoice);
        expectNoMessage(env);
    }

    // The save holds BLANK1.C and sub\notes.txt with set 7 at 00:45:10, and the folder is then
    // removed. The new run's folder holds only only-here.txt, and qoj brings back the saved files
    // beside it; the notice carries an Information icon.
    void resumeRestoresTheSavedExam()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), "mine");
        TestEnv::writeFile(kExaminee + QStringLiteral("\\sub\\notes.txt"), "deep");
        // setClock gives the state a clock at 00:45:10, which SaveExamState writes out.
        setClock(state, QStringLiteral("00:45:10"));
        state.PaperNO = 7;
        startup::SaveExamState(state);
        QDir(TestEnv::host(kExaminee)).removeRecursively();
        state = startup::ExamState(); // a new run of the program
        state.HasOldPaper = true;
        TestEnv::writeFile(kExaminee + QStringLiteral("\\only-here.txt"), "stays");

        // A file the saved copy does not hold: the folder is resumed as it is, and only missing files come back.
        const paper::LoginOutcome out =
            paper::loginOK(state, QStringLiteral("1"), QStringLiteral("李四"), QStringLiteral("qoj"));
        QCOMPARE(out.kind, paper::LoginOutcome::Opened);
        QVERIFY(out.restored);
        QVERIFY(state.HasOldPaper);
        QVERIFY(out.notice);
        QCOMPARE(out.notice->text, paper::resumedFromFolderText());
        QCOMPARE(out.notice->icon, platform::Dialogs::Icon::Information);
        expectNoMessage(env);
        QCOMPARE(state.LoginKey, QStringLiteral("qoj"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), QByteArray("mine"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\sub\\notes.txt")), QByteArray("deep"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\only-here.txt")), QByteArray("stays"));
        QVERIFY(state.ClockReader);
        // 45 * 60 + 10 = 2710 seconds, and TimeStr keeps the zero-padded hh:mm:ss form.
        QCOMPARE(state.ClockReader->TimeLong(), 45 * 60 + 10);
        QCOMPARE(state.ClockReader->TimeStr(), QStringLiteral("00:45:10"));
        QCOMPARE(state.PaperNO, qint16(7));
    }

    // "qoj" with nothing saved (also with an examinee folder that no save holds) says so; the login stays and
    // nothing is touched.
    void resumeWithNothingSavedSaysSo()
    {
        TestEnv env;
        startup::ExamState state;
        startup::CreateFolder(platform::fixed::wexam()); // as at program start
        TestEnv::writeFile(kExaminee + QStringLiteral("\\a.c"), "never saved");
        state.HasOldPaper = true;
        const paper::LoginOutcome out =
            paper::loginOK(state, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("qoj"));
        QCOMPARE(out.kind, paper::LoginOutcome::NothingToResume);
        QVERIFY(!out.restored);
        QVERIFY(out.notice);
        QCOMPARE(out.notice->text, paper::noSavedExamText());
        QCOMPARE(out.notice->icon, platform::Dialogs::Icon::None);
        expectNoMessage(env);
        // No clock is created when nothing is restored.
        QVERIFY(!state.ClockReader);
        // LoginKey is cleared rather than left as qoj.
        QCOMPARE(state.LoginKey, QString());
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\a.c")), QByteArray("never saved"));
    }

    // A save of set 2 exists, but yuf starts a new draw, so no clock is made and PaperNO stays 0.
    void newDrawKeywordRestoresNothing()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(kExaminee + QStringLiteral("\\a.c"), "old");
        setClock(state, QStringLiteral("00:10:00"));
        state.PaperNO = 2;
        startup::SaveExamState(state);
        state = startup::ExamState(); // a new run of the program
        state.HasOldPaper = true;
        const paper::LoginOutcome out =
            paper::loginOK(state, QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("yuf"));
        QCOMPARE(out.kind, paper::LoginOutcome::Opened);
        QVERIFY(!out.restored);
        QVERIFY(!state.ClockReader);
        QCOMPARE(state.PaperNO, qint16(0));
    }

    // In the release edition, leaving the login copies the folder to Reload and then removes it.
    // MyTestTime holds the clock quoted with CRLF, and MyNumberT holds the set number with CRLF.
    void cancelInReleaseSavesAndRemoves()
    {
        TestEnv env;
        startup::ExamState state;
        state.Edition = startup::fixed::releaseEdition();
        state.PaperNO = 5;
        setClock(state, QStringLiteral("00:30:00"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\PROG1.C"), "work");
        QCOMPARE(paper::loginCancel(state).outcome, paper::LoginCancelOutcome::Left);
        QVERIFY(!startup::NameExists(kExaminee));
        QVERIFY(state.StateSaved);
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("Reload/PROG1.C"))), QByteArray("work"));
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("MyTestTime"))), QByteArray("\"00:30:00\"\r\n"));
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("MyNumberT"))), QByteArray("5\r\n"));
        expectNoMessage(env);
    }

    // With no clock set, MyTestTime is written empty and MyNumberT holds 0, but the folder is
    // still copied to Reload and removed.
    void cancelAtTheVeryStartSavesWithoutClock()
    {
        TestEnv env;
        startup::ExamState state;
        state.Edition = startup::fixed::releaseEdition();
        TestEnv::writeFile(kExaminee + QStringLiteral("\\MODI1.C"), "earlier run");
        QCOMPARE(paper::loginCancel(state).outcome, paper::LoginCancelOutcome::Left);
        QVERIFY(!startup::NameExists(kExaminee));
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("Reload/MODI1.C"))), QByteArray("earlier run"));
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("MyTestTime"))), QByteArray());
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("MyNumberT"))), QByteArray("0\r\n"));
    }

    // The earlier save sets StateSaved. With no change to the folder since then, loginCancel does
    // not save again, and a marker placed only in Reload shows the saved copy was not replaced.
    void cancelAfterASaveDoesNotSaveAgain()
    {
        TestEnv env;
        startup::ExamState state;
        state.Edition = startup::fixed::releaseEdition();
        TestEnv::writeFile(kExaminee + QStringLiteral("\\a.c"), "v1");
        state.PaperNO = 3;
        setClock(state, QStringLiteral("00:30:00"));
        startup::SaveExamState(state); // as when leaving the results window
        QVERIFY(state.StateSaved);
        // A file only the saved copy has would be gone after a second save.
        TestEnv::writeFile(appItem(env, QStringLiteral("Reload/marker")), "first save");
        QCOMPARE(paper::loginCancel(state).outcome, paper::LoginCancelOutcome::Left);
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("Reload/marker"))), QByteArray("first save"));
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("MyNumberT"))), QByteArray("3\r\n"));
        QVERIFY(!startup::NameExists(kExaminee));
    }

    // Unlike the previous test, the folder changes after the save, so loginCancel saves again and
    // Reload ends up with the later a.c.
    void cancelSavesWorkDoneAfterTheSave()
    {
        TestEnv env;
        startup::ExamState state;
        state.Edition = startup::fixed::releaseEdition();
        state.PaperNO = 3;
        setClock(state, QStringLiteral("00:30:00"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\a.c"), "v1");
        startup::SaveExamState(state);
        // Work done after that save is not in the saved copy: it is saved again before the folder goes.
        TestEnv::writeFile(kExaminee + QStringLiteral("\\a.c"), "v2 after the save");
        QCOMPARE(paper::loginCancel(state).outcome, paper::LoginCancelOutcome::Left);
        QCOMPARE(TestEnv::readFile(appItem(env, QStringLiteral("Reload/a.c"))), QByteArray("v2 after the save"));
        QVERIFY(!startup::NameExists(kExaminee));
        expectNoMessage(env);
    }

    // A save that cannot complete keeps the folder and tells the candidate why and where.
    void cancelWhoseSaveFailsKeepsTheFolderAndSaysSo()
    {
        TestEnv env;
        startup::ExamState state;
        state.Edition = startup::fixed::releaseEdition();
        state.PaperNO = 3;
        setClock(state, QStringLiteral("00:30:00"));
        TestEnv::writeFile(kExaminee + QStringLiteral("\\a.c"), "work");
        // A non-empty folder already sitting at Reload.ready blocks the save from completing.
        QDir().mkpath(appItem(env, QStringLiteral("Reload.ready/blocker")));
        // loginCancel returns the outcome together with a notice for the window, so the dialogs
        // record no box.
        const paper::LoginCancelResult left = paper::loginCancel(state);
        QCOMPARE(left.outcome, paper::LoginCancelOutcome::FolderKeptSafe);
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\a.c")), QByteArray("work"));
        QVERIFY(left.notice);
        QVERIFY(left.notice->text.startsWith(QStringLiteral("考试没有完整保存")));
        QVERIFY(left.notice->text.contains(TestEnv::host(kExaminee)));
        QCOMPARE(left.notice->icon, platform::Dialogs::Icon::Exclamation);
        expectNoMessage(env);
    }

    // The test edition writes no Reload and no MyNumberT, leaves the folder in place and keeps
    // StateSaved false.
    void cancelInTestEditionTouchesNothing()
    {
        TestEnv env;
        startup::ExamState state;
        state.Edition = startup::fixed::testEdition();
        TestEnv::writeFile(kExaminee + QStringLiteral("\\a.c"), "work");
        QCOMPARE(paper::loginCancel(state).outcome, paper::LoginCancelOutcome::Kept);
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\a.c")), QByteArray("work"));
        QVERIFY(!QFileInfo::exists(appItem(env, QStringLiteral("Reload"))));
        QVERIFY(!QFileInfo::exists(appItem(env, QStringLiteral("MyNumberT"))));
        QVERIFY(!state.StateSaved);
    }

    // time is minutes:seconds as noticeView reports it. A new draw or no key shows the full 60:0.
    // qoj shows the saved clock without padding, so 00:00:09 becomes 0:9, and falls back to 60:0
    // when the clock reads zero, PaperNO is 0 or no clock is set. The draw choice shows only when
    // the key is not qoj.
    void noticeView_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("choice");
        QTest::addColumn<QString>("time");
        QTest::newRow("no keyword") << QString() << "00:45:10" << 5 << true << "60:0";
        QTest::newRow("new draw") << QStringLiteral("yuf") << "00:45:10" << 5 << true << "60:0";
        QTest::newRow("resume") << QStringLiteral("qoj") << "00:45:10" << 5 << false << "45:10";
        QTest::newRow("resume, seconds only") << QStringLiteral("qoj") << "00:00:09" << 5 << false << "0:9";
        QTest::newRow("resume, time ran out") << QStringLiteral("qoj") << "00:00:00" << 5 << false << "60:0";
        QTest::newRow("resume, nothing saved") << QStringLiteral("qoj") << "00:45:10" << 0 << false << "60:0";
        QTest::newRow("resume, no clock") << QStringLiteral("qoj") << QString() << 5 << false << "60:0";
    }
    void noticeView()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, clock);
        QFETCH(int, paper);
        QFETCH(bool, choice);
        QFETCH(QString, time);
        TestEnv env;
        startup::ExamState state;
        state.LoginKey = keyword;
        state.TestName = QStringLiteral("王五");
        state.TestNumber = QStringLiteral("240199990001");
        state.PaperNO = static_cast<qint16>(paper);
        // A null clock column means the state gets no clock at all.
        if (!clock.isNull()) {
            testsupport::setClock(state, clock);
        }
        const paper::NoticeView v = zelt::paper::noticeView(state);
        // Minutes and seconds are separate strings, joined here for the comparison.
        QCOMPARE(v.time.minutes + QLatin1Char(':') + v.time.seconds, time);
        QCOMPARE(v.showDrawChoice, choice);
        QCOMPARE(v.name, QStringLiteral("王五"));
        QCOMPARE(v.ticketNumber, QStringLiteral("240199990001"));
    }

    // Unlike the flow functions, showCmdOKErr shows its box itself. The one OK queued must be
    // used, and the box carries the program's caption and an OK button only.
    void failureMessage()
    {
        TestEnv env;
        startup::ExamState state;
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        paper::showCmdOKErr(QStringLiteral("frmLogin"), QStringLiteral("文件未找到"));
        QCOMPARE(env.dialogs().shown.size(), 1);
        QCOMPARE(env.dialogs().shown[0].text, QStringLiteral("frmLogin - cmdOKErr - 文件未找到"));
        QCOMPARE(env.dialogs().shown[0].caption, QStringLiteral("ZELT二级C公益版"));
        QCOMPARE(env.dialogs().shown[0].buttons, platform::Dialogs::Buttons::Ok);
        expectQueuesUsed(env);
    }
};

// Runs the slots without a GUI application; the moc include supplies the Q_OBJECT code for this
// .cpp-defined class.
QTEST_GUILESS_MAIN(LoginFlowTest)
#include "tst_login.moc"
