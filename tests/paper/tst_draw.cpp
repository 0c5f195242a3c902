/*
 * Exercises paper::drawPaper from end to end in a scratch TestEnv. Each test packs one or more
 * question-bank archives named TC<nnn>.zip into the Resource folder through Fixture. It then
 * queues an input or an answer on the test dialogs for each box the draw is expected to show, and
 * draws a paper in Fixed or Random mode. A Fixed draw reads the set number from an input box,
 * while a Random draw takes it from the source given to platform::setRandomSource. The checks
 * cover the returned DrawOutcome, the boxes shown, the ExamState fields set and the files that end
 * up in the examinee folder. Resume tests save an exam with startup::SaveExamState, reset
 * ExamState as a new run would, restore it under the "qoj" key and then draw again.
 */
#include "Checks.h"
#include "DrawPrompts.h"
#include "TestEnv.h"

#include "paper/BankPacker.h"
#include "paper/BankSettings.h"
#include "paper/PaperDraw.h"
#include "paper/QuestionSet.h"
#include "paper/WindowMessages.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Platform.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Public.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

using namespace zelt;
using testsupport::promptsThroughDialogs;

namespace
{

// The examinee folder in the program's backslashed form; anything read through QDir maps it with
// TestEnv::host first, as examineeFiles does.
const QString kExaminee = QStringLiteral("C:\\WEXAM\\24010001");

// Writes text as UTF-8 to dir/rel; rel uses '/', unlike the backslashed paths the index holds, and
// TestEnv::writeFile is left to create any missing subfolder.
void put(const QString &dir, const QString &rel, const QString &text)
{
    TestEnv::writeFile(dir + QLatin1Char('/') + rel, text.toUtf8());
}

// A small set whose blank and prog questions both hand out COMMON.TXT (prog's copy must win).
QString writeSet(const QString &dir, const QString &index)
{
    // The index goes in as Resource/download.ini inside the source folder; the question files sit
    // in blank, modi and prog subfolders so the relative paths in kIndex find them after
    // unpacking.
    put(dir, QStringLiteral("Resource/download.ini"), index);
    put(dir, QStringLiteral("blank/tm.txt"), QStringLiteral("填空题"));
    put(dir, QStringLiteral("blank/BLANK1.C"), QStringLiteral("/* 填空 */\n"));
    put(dir, QStringLiteral("blank/COMMON.TXT"), QStringLiteral("from blank"));
    put(dir, QStringLiteral("modi/MODI1.C"), QStringLiteral("int main(){return 0;}\n"));
    put(dir, QStringLiteral("prog/PROG1.C"), QStringLiteral("void fun(){}\n"));
    put(dir, QStringLiteral("prog/COMMON.TXT"), QStringLiteral("from prog"));
    // Returns dir unchanged so pack can hand the result straight to packBank.
    return dir;
}

// One section per question type, with each value ending in '/' and several paths joined by '*'.
// Blank's twj lists BLANK1.C and blank's COMMON.TXT, and prog's twj lists PROG1.C and prog's
// COMMON.TXT, so both hand out COMMON.TXT. Modi has only twj, which is why ModiSet has no da count
// to report.
const QString kIndex = QStringLiteral("[blank]\ntm=blank\\tm.txt/\ntwj=blank\\BLANK1.C*blank\\COMMON.TXT/\n"
                                      "da=blank\\BLANK1.C/\ndfd=blank\\tm.txt/\n"
                                      "[modi]\ntwj=modi\\MODI1.C/\n"
                                      "[prog]\ntwj=prog\\PROG1.C*prog\\COMMON.TXT/\npx=prog\\PROG1.C/\n");

// Points an ExamState at the test's app folder and creates the Resource and C:\WEXAM folders a
// draw needs; pack then builds the archive for a given set number. It keeps a reference to the
// TestEnv, so it must not outlive that env.
class Fixture
{
  public:
    Fixture(TestEnv &env, startup::ExamState &state) : m_env(env)
    {
        state.ResFolder = env.appDir() + QStringLiteral("\\Resource");
        // The trailing backslash matters: the tests append "blank\\tm.txt" directly to
        // ResTempFolder when they compare the paths the question sets report.
        state.ResTempFolder = env.appDir() + QStringLiteral("\\Resource\\TEMP\\");
        // mkpath gets the host form with '/', while ExamState keeps the backslashed form that the
        // startup helpers take.
        QDir().mkpath(env.appDir() + QStringLiteral("/Resource"));
        // C:\WEXAM is created only when missing, so a second Fixture in the same test does not
        // fail on it.
        if (!startup::FolderExists(QStringLiteral("C:\\WEXAM"))) {
            startup::CreateFolder(QStringLiteral("C:\\WEXAM"));
        }
    }
    // Writes the sample set under root/src<n> and packs it as TC<n>.zip, padded to three digits: n
    // = 7 gives TC007.zip and n = 10 gives TC010.zip. A test can pass its own download.ini text as
    // index, and a failed pack fails the test at once.
    void pack(int n, const QString &index = kIndex)
    {
        const QString src = writeSet(m_env.root() + QStringLiteral("/src%1").arg(n), index);
        const QString zip = m_env.appDir() + QStringLiteral("/Resource/TC%1.zip").arg(n, 3, 10, QLatin1Char('0'));
        VERIFY_SUCCEEDS(paper::bank::packBank(src, zip));
    }

  private:
    TestEnv &m_env;
};

// Lists file names only, without folders, sorted by QDir::Name, which is case-sensitive without
// IgnoreCase, so "notes.c" sorts after the upper-case hand-outs.
QStringList examineeFiles()
{
    QDir d(TestEnv::host(kExaminee));
    return d.entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each slot builds its own TestEnv, ExamState and Fixture, so files and state come only from what
// that slot writes.
class DrawTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // A Fixed draw of set 3 over an examinee folder that already holds a file. Two boxes are
    // expected: the set-number input and then the notice that the old folder was moved, which is
    // answered OK.
    void fixedDrawOfSet3()
    {
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(3);
        // stale.c gives the draw an earlier paper that it has to move aside before handing
        // anything out.
        TestEnv::writeFile(kExaminee + QStringLiteral("\\stale.c"), "from an earlier paper");
        // The queued "3" answers the set-number box, and the OK that follows answers the backup
        // notice.
        env.dialogs().queueInput(QStringLiteral("3"));
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs());
        QCOMPARE(out.kind, paper::DrawOutcome::Opened);
        QVERIFY(!out.resumed);
        // The earlier paper was never saved: it was moved aside first, and the candidate was told where.
        QCOMPARE(env.dialogs().shown.size(), 2);
        // section(..., 1) takes everything after the first newline, which is the backup folder;
        // rebuilding the text with backedUpText from that path checks the whole message, not just
        // its tail.
        const QString kept = env.dialogs().shown[1].text.section(QLatin1Char('\n'), 1);
        QCOMPARE(env.dialogs().shown[1].text, paper::backedUpText(kept));
        QCOMPARE(TestEnv::readFile(kept + QStringLiteral("/stale.c")), QByteArray("from an earlier paper"));
        QVERIFY(startup::ReadExamInProgress()); // the new exam is recorded as in progress
        // The input box offers sets 1 to 10 and proposes 1 as its default.
        QCOMPARE(env.dialogs().shown[0].text, QStringLiteral("请输入要抽取的套数1--10"));
        QCOMPARE(env.dialogs().shown[0].caption, QStringLiteral("输入套号"));
        QCOMPARE(env.dialogs().shown[0].defaultText, QStringLiteral("1"));
        QCOMPARE(state.PaperNO, qint16(3));
        QVERIFY(!state.HasOldPaper); // a fixed draw leaves it alone
        // A new paper starts with a full hour on the clock: 60 * 60 = 3600 seconds.
        QCOMPARE(state.ClockReader->TimeLong(), 3600);
        // A new paper: the examinee folder holds exactly the hand-out files, in GBK, the later question winning.
        QCOMPARE(examineeFiles(), QStringList({"BLANK1.C", "COMMON.TXT", "MODI1.C", "PROG1.C"}));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\COMMON.TXT")), QByteArray("from prog"));
        // Hand-outs are re-encoded to GBK with CRLF line ends, so the "\n" written by writeSet
        // comes back as "\r\n".
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")),
                 platform::gbk::encode(QStringLiteral("/* 填空 */\r\n")));
        // Three sets built from the index.
        QCOMPARE(state.BlankSet->TestTM(), state.ResTempFolder + QStringLiteral("blank\\tm.txt"));
        QCOMPARE(state.BlankSet->TestTWJCnt(), qint16(1));
        QCOMPARE(state.ModiSet->TestTWJ(), QStringList({state.ResTempFolder + QStringLiteral("modi\\MODI1.C")}));
        QCOMPARE(state.ProgSet->TestPX(), state.ResTempFolder + QStringLiteral("prog\\PROG1.C"));
        // Modi's section has no da key, so asking ModiSet for that count throws platform::Failure
        // rather than returning zero.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, state.ModiSet->TestDACnt());
        // The unpacked tm.txt reads back as the text writeSet stored, which shows the question
        // text is unpacked intact.
        QCOMPARE(startup::ReadWholeFile(state.BlankSet->TestTM()), QStringLiteral("填空题"));
        // The marker log was tested and removed.
        QVERIFY(!startup::NameExists(state.MarkerFolder() + QStringLiteral("\\ZELT_FREE.log")));
        // The unpacked index is left in place after a successful draw; faultySets checks that a
        // failed unpack leaves none.
        QVERIFY(startup::FileExists(state.DownloadIni()));
    }

    // answer is a QVariant so a single column can carry either a typed text or an invalid value
    // for a cancelled box; set is the expected PaperNO, or 0 where no paper opens.
    void fixedAnswers_data()
    {
        QTest::addColumn<QVariant>("answer"); // a text, or nothing for Cancel
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("set");
        // 2.5 must open set 2, while 0.9 further down must be refused and not taken as set 1.
        QTest::newRow("two and a half to even")
            << QVariant(QStringLiteral("2.5")) << int(paper::DrawOutcome::Opened) << 2;
        QTest::newRow("ten") << QVariant(QStringLiteral("10")) << int(paper::DrawOutcome::Opened) << 10;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << int(paper::DrawOutcome::OutOfRange) << 0;
        QTest::newRow("eleven") << QVariant(QStringLiteral("11")) << int(paper::DrawOutcome::OutOfRange) << 0;
        QTest::newRow("just below one") << QVariant(QStringLiteral("0.9")) << int(paper::DrawOutcome::OutOfRange) << 0;
        // A word that is not a number counts as out of range, not as a cancel.
        QTest::newRow("word") << QVariant(QStringLiteral("three")) << int(paper::DrawOutcome::OutOfRange) << 0;
        // An empty text ends the draw like Cancel, the same as the invalid QVariant on the next
        // row.
        QTest::newRow("empty") << QVariant(QString()) << int(paper::DrawOutcome::Cancelled) << 0;
        QTest::newRow("cancel") << QVariant() << int(paper::DrawOutcome::Cancelled) << 0;
    }
    // Archives 2 and 10 both exist, so each Opened row has a set to unpack and each out-of-range
    // row fails on its number rather than on a missing archive.
    void fixedAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, kind);
        QFETCH(int, set);
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(2);
        fx.pack(10);
        // The Cancel row queues std::nullopt in place of a text.
        env.dialogs().queueInput(answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt);
        // Only the out-of-range rows get a second box, the range notice, so only they queue an OK;
        // the other rows must show the input box alone.
        if (kind == paper::DrawOutcome::OutOfRange) {
            env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        }
        const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs());
        QCOMPARE(int(out.kind), kind);
        QVERIFY(state.ClockReader); // the fresh clock comes before the answer is judged
        if (kind == paper::DrawOutcome::Opened) {
            QCOMPARE(int(state.PaperNO), set);
            // An opened paper shows only the input box, because the examinee folder did not exist
            // before and there is nothing to move aside.
            QCOMPARE(env.dialogs().shown.size(), 1);
        } else if (kind == paper::DrawOutcome::OutOfRange) {
            QCOMPARE(env.dialogs().shown.size(), 2);
            QCOMPARE(env.dialogs().shown[1].text, QStringLiteral("超出套号范围，无法抽题！"));
            QCOMPARE(env.dialogs().shown[1].caption, QStringLiteral("系统提示"));
            QVERIFY(!startup::FolderExists(kExaminee)); // nothing was prepared
        } else {
            QCOMPARE(env.dialogs().shown.size(), 1);
            QVERIFY(!startup::FolderExists(kExaminee));
        }
    }

    // r is what the random source returns. The draw maps it onto sets 1 to 10 as int(r * 10) + 1
    // would: 0.0 gives 1, 0.45 gives int(4.5) + 1 = 5 and 0.999999 gives int(9.99999) + 1 = 10.
    void randomDraw_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("set");
        QTest::newRow("lowest") << 0.0 << 1;
        QTest::newRow("middle") << 0.45 << 5;
        QTest::newRow("highest") << 0.999999 << 10;
    }
    // Only the expected set's archive is packed, so any other number would end as a faulty set
    // instead of Opened.
    void randomDraw()
    {
        QFETCH(double, r);
        QFETCH(int, set);
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(set);
        // The source is replaced by one that always returns r, which makes the draw repeatable.
        platform::setRandomSource([r] { return r; });
        const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Random, promptsThroughDialogs());
        QCOMPARE(out.kind, paper::DrawOutcome::Opened);
        QCOMPARE(int(state.PaperNO), set);
        // A random draw sets HasOldPaper, which a fixed draw leaves alone.
        QVERIFY(state.HasOldPaper);
        // With no earlier examinee folder, a random draw shows no box at all.
        QVERIFY(env.dialogs().shown.isEmpty());
    }

    // In the first run set 7 is drawn with Fixed, the candidate's files are edited and removed,
    // and the exam is saved at 00:45:10. The folder is then deleted, so the resume has to rebuild
    // it from the saved copy and from the archive.
    void resumeSavedPaper()
    {
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(7);
        // An exam of set 7 was left at 00:45:10 with the candidate's own work in the examinee folder.
        env.dialogs().queueInput(QStringLiteral("7"));
        // No OK is queued because this first draw has no earlier folder to move aside.
        QCOMPARE(paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs()).kind,
                 paper::DrawOutcome::Opened);
        TestEnv::writeFile(kExaminee + QStringLiteral("\\BLANK1.C"), "candidate's edit");
        TestEnv::writeFile(kExaminee + QStringLiteral("\\notes.c"), "own file");
        // Two hand-out files are gone from the folder (COMMON.TXT is handed out by two questions).
        QVERIFY(QFile::remove(TestEnv::host(kExaminee + QStringLiteral("\\MODI1.C"))));
        QVERIFY(QFile::remove(TestEnv::host(kExaminee + QStringLiteral("\\COMMON.TXT"))));
        // The saved time of 00:45:10 is what the resume later reports as 45 minutes and 10
        // seconds, which is 45 * 60 + 10 = 2710 seconds.
        state.ExamClock->SetReloadTime(QStringLiteral("00:45:10"));
        startup::SaveExamState(state);
        // With the folder gone, only the saved copy holds the candidate's work.
        QDir(TestEnv::host(kExaminee)).removeRecursively();

        // A new run: login with the resume keyword restores, the notice reopens set 7.
        state = startup::ExamState(); // a new run of the program
        // The new run needs the same paths as the first, so Fixture runs again on the reset state.
        Fixture again(env, state);
        state.HasOldPaper = true;
        state.LoginKey = QStringLiteral("qoj");
        // With HasOldPaper and the qoj key, RestoreExamState brings back PaperNO 7 before any draw
        // happens.
        startup::RestoreExamState(state);
        QCOMPARE(state.PaperNO, qint16(7));
        QString mm, ss;
        // Random mode is passed, yet the restored set 7 reopens, so the qoj key decides over the
        // mode; the callback receives the minutes and seconds left as separate strings.
        const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Random, promptsThroughDialogs(),
                                                        [&](const QString &m, const QString &s) {
                                                            mm = m;
                                                            ss = s;
                                                        });
        QCOMPARE(out.kind, paper::DrawOutcome::Opened);
        QVERIFY(out.resumed);
        QCOMPARE(mm, QStringLiteral("45"));
        QCOMPARE(ss, QStringLiteral("10"));
        QCOMPARE(state.ClockReader->TimeLong(), 45 * 60 + 10);
        QCOMPARE(state.PaperNO, qint16(7));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\notes.c")), QByteArray("own file"));
        // The candidate's copies of hand-out files stay; the missing ones are handed out again, the later
        // question's file winning as in a new draw.
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\BLANK1.C")), QByteArray("candidate's edit"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\MODI1.C")), QByteArray("int main(){return 0;}\r\n"));
        QCOMPARE(TestEnv::readFile(kExaminee + QStringLiteral("\\COMMON.TXT")), QByteArray("from prog"));
        // After the resume the folder holds every hand-out plus the candidate's own notes.c, and
        // nothing else.
        QCOMPARE(examineeFiles(), QStringList({"BLANK1.C", "COMMON.TXT", "MODI1.C", "PROG1.C", "notes.c"}));
    }

    // Nothing was saved, so the examinee folder exists but is empty and PaperNO is set by hand; a
    // resume with no time left goes on with a new hour rather than with a zero clock.
    void resumeWithTimeUpStartsFreshClock()
    {
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(4);
        startup::CreateFolder(kExaminee);
        state.HasOldPaper = true;
        state.LoginKey = QStringLiteral("qoj");
        state.PaperNO = 4;
        startup::RestoreExamState(state); // nothing saved: the clock reads 0
        QString mm, ss;
        const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Random, promptsThroughDialogs(),
                                                        [&](const QString &m, const QString &s) {
                                                            mm = m;
                                                            ss = s;
                                                        });
        QCOMPARE(out.kind, paper::DrawOutcome::Opened);
        QCOMPARE(state.ClockReader->TimeLong(), 3600);
        // The notice shows the fresh hour the paper goes on with.
        QCOMPARE(mm, QStringLiteral("60"));
        // Seconds come without zero padding: "0", not "00".
        QCOMPARE(ss, QStringLiteral("0"));
    }

    // "qoj" without a usable set number: the candidate is told as at the login, with the same text, and the next
    // draw is a new paper.
    void resumeWithoutSetSaysNothingToResume()
    {
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(4);
        state.LoginKey = QStringLiteral("qoj");
        // PaperNO 0 is the case of no usable set.
        state.PaperNO = 0;
        // One OK is queued for the nothing-to-resume notice.
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QCOMPARE(paper::drawPaper(state, paper::DrawMode::Random, promptsThroughDialogs()).kind,
                 paper::DrawOutcome::NothingToResume);
        QCOMPARE(env.dialogs().shown.size(), 1);
        QCOMPARE(env.dialogs().shown[0].text, paper::noSavedExamText());
        QCOMPARE(env.dialogs().shown[0].caption, QStringLiteral("系统提示"));
        // LoginKey is cleared, which is what makes the next draw a new paper.
        QVERIFY(state.LoginKey.isEmpty());
    }

    // Four draws of set 4 in one state: a missing archive, an archive packed with another
    // password, an archive whose marker log has the wrong text, and finally a good archive. Each
    // fault shows one notice, answered OK, and returns FaultySet.
    void faultySets()
    {
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        // Missing archive.
        env.dialogs().queueInput(QStringLiteral("4"));
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QCOMPARE(paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs()).kind,
                 paper::DrawOutcome::FaultySet);
        QCOMPARE(env.dialogs().shown.last().text, QStringLiteral("第4套题的文件有误,请重试"));
        QCOMPARE(env.dialogs().shown.last().caption, QStringLiteral("系统提示"));
        // Wrong password.
        qputenv("ZELT_BANK_PASSWORD", "abcd123456");
        fx.pack(4);
        qunsetenv("ZELT_BANK_PASSWORD");
        env.dialogs().queueInput(QStringLiteral("4"));
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QCOMPARE(paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs()).kind,
                 paper::DrawOutcome::FaultySet);
        // A failed unpack leaves no index behind.
        QVERIFY(!startup::FileExists(state.DownloadIni()));
        // Marker log without the marker text.
        const QString zip = env.appDir() + QStringLiteral("/Resource/TC004.zip");
        // The archive is written directly, with only the index and a marker log whose text differs
        // from markerText().
        VERIFY_SUCCEEDS(
            paper::bank::writeZip(zip,
                                  {{"Resource/download.ini", kIndex.toUtf8(), paper::bank::ZipItem::Kind::File, {}},
                                   {"Resource/ZELT_FREE.log", "not the marker", paper::bank::ZipItem::Kind::File, {}}},
                                  "zelt261213", true));
        env.dialogs().queueInput(QStringLiteral("4"));
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QCOMPARE(paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs()).kind,
                 paper::DrawOutcome::FaultySet);
        QVERIFY(!startup::NameExists(state.MarkerFolder() + QStringLiteral("\\ZELT_FREE.log"))); // deleted all the same
        // The archive replaced: the next OK runs the whole draw again.
        fx.pack(4);
        env.dialogs().queueInput(QStringLiteral("4"));
        QCOMPARE(paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs()).kind,
                 paper::DrawOutcome::Opened);
    }

    // An archive whose marker log and index are in order but which holds an unsafe entry (a link, a path leaving
    // the unpack folder) is refused as a whole, as the tools refuse it: nothing is handed out.
    void unsafeEntryMakesTheSetFaulty_data()
    {
        // kind holds a ZipItem::Kind as an int. The control row has an empty name and kind 0 and
        // adds no extra entry.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("path leaving the unpack folder")
            << QByteArray("../evil.txt") << int(paper::bank::ZipItem::Kind::File);
        QTest::newRow("link") << QByteArray("blank/link") << int(paper::bank::ZipItem::Kind::Symlink);
        QTest::newRow("nothing unsafe") << QByteArray() << 0;
    }
    // The archive is written entry by entry so that one extra entry can be added; its content is
    // the link target for a symlink and plain text otherwise.
    void unsafeEntryMakesTheSetFaulty()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, kind);
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        // Builds an ordinary file entry with its last field left empty.
        const auto file = [](const char *stored, const QByteArray &content) {
            return paper::bank::ZipItem{stored, content, paper::bank::ZipItem::Kind::File, std::nullopt};
        };
        QList<paper::bank::ZipItem> items{file("Resource/download.ini", kIndex.toUtf8()),
                                          file("Resource/ZELT_FREE.log", paper::bank::markerText().toLatin1()),
                                          file("blank/tm.txt", "tm"),
                                          file("blank/BLANK1.C", "b"),
                                          file("blank/COMMON.TXT", "c"),
                                          file("modi/MODI1.C", "m"),
                                          file("prog/PROG1.C", "p"),
                                          file("prog/COMMON.TXT", "c")};
        if (!name.isEmpty()) {
            // The extra entry goes in at index 2, after download.ini and the marker log and ahead
            // of the question files.
            items.insert(
                2, paper::bank::ZipItem{name, kind == int(paper::bank::ZipItem::Kind::Symlink) ? "/etc/passwd" : "evil",
                                        static_cast<paper::bank::ZipItem::Kind>(kind), std::nullopt});
        }
        // archivePassword() is the password the draw expects, so the extra entry is the only thing
        // wrong with the archive.
        VERIFY_SUCCEEDS(paper::bank::writeZip(env.appDir() + QStringLiteral("/Resource/TC007.zip"), items,
                                              paper::bank::archivePassword(), true));
        env.dialogs().queueInput(QStringLiteral("7"));
        if (name.isEmpty()) {
            QCOMPARE(paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs()).kind,
                     paper::DrawOutcome::Opened);
            QCOMPARE(examineeFiles(), QStringList({"BLANK1.C", "COMMON.TXT", "MODI1.C", "PROG1.C"}));
            return;
        }
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QCOMPARE(paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs()).kind,
                 paper::DrawOutcome::FaultySet);
        QCOMPARE(env.dialogs().shown.last().text, QStringLiteral("第7套题的文件有误,请重试"));
        // The whole set is refused: not even the well-formed question files are handed out.
        QCOMPARE(examineeFiles(), QStringList());
        // "../evil.txt" taken from the unpack folder Resource\TEMP would land in Resource, so its
        // absence there shows the entry was never written.
        QVERIFY(!QFileInfo::exists(env.appDir() + QStringLiteral("/Resource/evil.txt")));
    }

    // The first index gives modi a tm but no twj. The draw hands out blank and then fails at modi,
    // and the outcome carries that step's description instead of showing a box.
    void failedStepCarriesDescription()
    {
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(5, QStringLiteral(
                       "[blank]\ntwj=blank\\BLANK1.C/\n[modi]\ntm=modi\\MODI1.C/\n[prog]\ntwj=prog\\PROG1.C/\n"));
        env.dialogs().queueInput(QStringLiteral("5"));
        const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs());
        QCOMPARE(out.kind, paper::DrawOutcome::Failed);
        QCOMPARE(out.description, QStringLiteral("下标越界"));
        // cmdOKErrText joins the form name, the fixed word cmdOKErr and the description with " -
        // ".
        QCOMPARE(paper::cmdOKErrText(QStringLiteral("frmSplashNote"), out.description),
                 QStringLiteral("frmSplashNote - cmdOKErr - 下标越界"));
        // Work done before the failure stays: the blank hand-out arrived.
        QVERIFY(startup::FileExists(kExaminee + QStringLiteral("\\BLANK1.C")));
        // A hand-out file named by the index but missing from the archive also fails the draw.
        fx.pack(
            6, QStringLiteral("[blank]\ntwj=blank\\GONE.C/\n[modi]\ntwj=modi\\MODI1.C/\n[prog]\ntwj=prog\\PROG1.C/\n"));
        // Set 6 names blank\GONE.C, which writeSet never writes, so the archive does not hold it.
        env.dialogs().queueInput(QStringLiteral("6"));
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok); // the half-handed-out paper is moved aside first
        const paper::DrawOutcome missing = paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs());
        QCOMPARE(missing.kind, paper::DrawOutcome::Failed);
        // The description names the file as the program speaks of it, not the host folder it lies in.
        QCOMPARE(missing.description, QStringLiteral("文件未找到: Resource\\TEMP\\blank\\GONE.C"));
    }

    // Without ResFolder the unpack folder would be the root folder "\TEMP": the draw refuses before it deletes.
    void emptyResFolderRefused()
    {
        TestEnv env;
        startup::ExamState state;
        Fixture fx(env, state);
        fx.pack(3);
        // Records whether a host /TEMP existed beforehand, so the test can show the draw created
        // none.
        const bool hostTempBefore = QFileInfo::exists(QStringLiteral("/TEMP"));
        // A file in C:\TEMP has to survive, which shows the draw did not clear that folder as its
        // unpack folder.
        TestEnv::writeFile(QStringLiteral("C:\\TEMP\\keep.txt"), "keep");
        // ResFolder is cleared after Fixture has set it, leaving ResTempFolder as it was.
        state.ResFolder.clear();
        env.dialogs().queueInput(QStringLiteral("3"));
        const paper::DrawOutcome out = paper::drawPaper(state, paper::DrawMode::Fixed, promptsThroughDialogs());
        QCOMPARE(out.kind, paper::DrawOutcome::Failed);
        QCOMPARE(out.description, QStringLiteral("资源文件夹未设置，无法准备解压文件夹"));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\TEMP\\keep.txt")), QByteArray("keep"));
        QCOMPARE(QFileInfo::exists(QStringLiteral("/TEMP")), hostTempBefore);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(DrawTest)
#include "tst_draw.moc"
