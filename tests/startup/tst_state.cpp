#include "Clock.h"
#include "TestEnv.h"

#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Platform.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/IniFile.h"
#include "startup/Main.h"
#include "startup/NumberText.h"
#include "startup/Public.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt;
using testsupport::setClock;

namespace
{
QString app(const QString &name)
{
    return qEnvironmentVariable("ZELT_APP_DIR") + QLatin1Char('/') + name;
}
} // namespace

class StateTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void readIni_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("star list") << QByteArray("[blank]\r\ntwj=a*b/\r\n") << "blank"
                                   << "twj"
                                   << "a*b";
        QTest::newRow("last slash") << QByteArray("[s]\nk=x/y/\n") << "s"
                                    << "k"
                                    << "x/y";
        QTest::newRow("no slash") << QByteArray("[s]\nk=abc\n") << "s"
                                  << "k"
                                  << "";
        QTest::newRow("missing key") << QByteArray("[s]\nother=a/\n") << "s"
                                     << "k"
                                     << "";
        QTest::newRow("missing section") << QByteArray("[t]\nk=a/\n") << "s"
                                         << "k"
                                         << "";
        QTest::newRow("key and section case") << QByteArray("[BLANK]\nTM=q\\tm.txt/\n") << "blank"
                                              << "Tm"
                                              << "q\\tm.txt";
        QTest::newRow("blanks trimmed") << QByteArray("[s]\n  k  =  v/ \n") << "s"
                                        << "k"
                                        << "v";
        QTest::newRow("quotes") << QByteArray("[s]\nk=\"v/\"\n") << "s"
                                << "k"
                                << "v";
        QTest::newRow("cr only lines") << QByteArray("[s]\rk=v/\r") << "s"
                                       << "k"
                                       << "v";
        QTest::newRow("key of next section") << QByteArray("[s]\na=1/\n[t]\nk=2/\n") << "s"
                                             << "k"
                                             << "";
        QTest::newRow("comment") << QByteArray("[s]\n;k=1/\nk=2/\n") << "s"
                                 << "k"
                                 << "2";
        QTest::newRow("gbk value") << (QByteArray("[s]\nk=") + platform::gbk::encode(QStringLiteral("题目\\说明.txt/")))
                                   << "s"
                                   << "k" << QStringLiteral("题目\\说明.txt");
        // 乚 is 0x81 0x5D in GBK: its second byte is "]" but does not close the section name.
        QTest::newRow("bracket byte inside a section name")
            << platform::gbk::encode(QStringLiteral("[乚题]\nk=v/\n")) << QStringLiteral("乚题") << "k"
            << "v";
        QTest::newRow("bracket byte inside a key")
            << platform::gbk::encode(QStringLiteral("[s]\n乚=v/\n")) << "s" << QStringLiteral("乚") << "v";
        // 癆 (0xB0 0x41) and 癮 (0xB0 0x61) differ only in an ASCII-valued second byte: different names.
        QTest::newRow("second bytes keep their case in sections")
            << platform::gbk::encode(QStringLiteral("[癆]\nk=v/\n")) << QStringLiteral("癮") << "k"
            << "";
        QTest::newRow("second bytes keep their case in keys")
            << platform::gbk::encode(QStringLiteral("[s]\n癆=v/\n")) << "s" << QStringLiteral("癮") << "";
        QTest::newRow("full-width letters fold")
            << platform::gbk::encode(QStringLiteral("[ＡＢ]\nk=v/\n")) << QStringLiteral("ａｂ") << "k"
            << "v";
    }
    void readIni()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(QStringLiteral("C:\\d.ini"), file);
        QCOMPARE(startup::ReadIni(section, key, QStringLiteral("C:\\d.ini")), value);
    }

    void readIniCutsAt749()
    {
        TestEnv env;
        startup::ExamState state;
        // 748 characters, a "/", then more: the slash is inside the first 749 characters.
        const QByteArray inside = QByteArray(748, 'a') + "/" + QByteArray(20, 'b') + "/";
        TestEnv::writeFile(QStringLiteral("C:\\d.ini"), "[s]\nk=" + inside + "\n");
        QCOMPARE(startup::ReadIni(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("C:\\d.ini")),
                 QString(748, QLatin1Char('a')));
        // Only slash beyond character 749: cut away, so no slash is left.
        const QByteArray beyond = QByteArray(749, 'a') + "/";
        TestEnv::writeFile(QStringLiteral("C:\\d.ini"), "[s]\nk=" + beyond + "\n");
        QCOMPARE(startup::ReadIni(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("C:\\d.ini")), QString());
        QCOMPARE(startup::ReadIni(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("C:\\missing.ini")),
                 QString());
    }

    // The reader copies at most 749 bytes of GBK: a two-byte character that would straddle the cut is left out
    // whole, never split into a stray byte or a replacement character.
    void readIniCutInsideTwoByteCharacter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("read");
        const QString kao = QStringLiteral("考");
        QTest::newRow("character ends at byte 749")
            << QString(746, QLatin1Char('a')) + QLatin1Char('/') + kao + QLatin1Char('/')
            << QString(746, QLatin1Char('a'));
        QTest::newRow("character across byte 749")
            << QString(747, QLatin1Char('a')) + QLatin1Char('/') + kao + QLatin1Char('/')
            << QString(747, QLatin1Char('a'));
        QTest::newRow("only two-byte characters")
            << kao.repeated(373) + QStringLiteral("b/") + kao + QStringLiteral("/")
            << kao.repeated(373) + QLatin1Char('b');
        QTest::newRow("slash after the straddling character is cut")
            << QStringLiteral("x/") + kao.repeated(374) + QLatin1Char('/') << QStringLiteral("x");
        QTest::newRow("bytes, not characters, count") << kao.repeated(400) + QLatin1Char('/') << QString();
    }
    void readIniCutInsideTwoByteCharacter()
    {
        QFETCH(QString, value);
        QFETCH(QString, read);
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeGbk(QStringLiteral("C:\\d.ini"), QStringLiteral("[s]\r\nk=") + value + QStringLiteral("\r\n"));
        const QString got = startup::ReadIni(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("C:\\d.ini"));
        QCOMPARE(got, read);
        QVERIFY(!got.contains(QChar::ReplacementCharacter));
    }

    void clock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("afterTick");
        QTest::newRow("fresh") << "01:00:00" << 3600 << "00:59:59";
        QTest::newRow("warning point") << "00:05:01" << 301 << "00:05:00";
        QTest::newRow("positional") << "1:30:00" << 3600 << "00:59:59";
        QTest::newRow("empty") << "" << 0 << "00:00:0-1";
        QTest::newRow("damaged") << "ab:cd:ef" << 0 << "00:00:0-1";
        QTest::newRow("ten") << "00:00:11" << 11 << "00:00:10";
        QTest::newRow("nine") << "00:00:10" << 10 << "00:00:09";
        QTest::newRow("one") << "00:00:01" << 1 << "00:00:00";
        QTest::newRow("blanks") << " 0: 1: 5" << 65 << "00:01:04";
    }
    void clock()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QFETCH(QString, afterTick);
        startup::SetTime t;
        t.SetReloadTime(text);
        QCOMPARE(t.TimeStr(), text); // kept as given until the next tick
        QCOMPARE(t.TimeLong(), seconds);
        t.RefreshTime();
        QCOMPARE(t.TimeLong(), seconds - 1);
        QCOMPARE(t.TimeStr(), afterTick);
    }

    // A set number as typed or saved: the whole text, blanks around it aside, must be one finite number.
    void numberInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("digits") << "7" << true << 7.0;
        QTest::newRow("blanks around") << " \t4 " << true << 4.0;
        QTest::newRow("sign and fraction") << "+4.5" << true << 4.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("exponent") << "1e1" << true << 10.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks only") << "  " << false << 0.0;
        QTest::newRow("trailing text") << "4x" << false << 0.0;
        QTest::newRow("blank inside") << "1 0" << false << 0.0;
        QTest::newRow("full-width digit") << "４" << false << 0.0;
        QTest::newRow("infinite") << "inf" << false << 0.0;
        QTest::newRow("too large") << "1e999" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
    }
    void numberInText()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> n = zelt::startup::numberInText(text);
        QCOMPARE(n.has_value(), isNumber);
        if (isNumber) {
            QCOMPARE(*n, value);
        }
    }

    void clockReaderSharesTheClock()
    {
        auto clock = std::make_shared<startup::SetTime>();
        QCOMPARE(clock->TimeStr(), QStringLiteral("01:00:00"));
        QCOMPARE(clock->TimeLong(), 3600);
        startup::GetTime reader;
        QVERIFY_THROWS_EXCEPTION(platform::Failure, reader.TimeLong());
        reader.WriteTime(clock);
        clock->RefreshTime();
        QCOMPARE(reader.TimeStr(), QStringLiteral("00:59:59"));
        QCOMPARE(reader.TimeLong(), 3599);
        QCOMPARE(startup::SetTime::SecondsToStr(0), QStringLiteral("00:00:00"));
        QCOMPARE(startup::SetTime::SecondsToStr(3600), QStringLiteral("01:00:00"));
    }

    void saveAndResume()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\BLANK1.C"), "mine");
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\sub\\x.dat"), "x");
        setClock(state, QStringLiteral("00:45:10"));
        state.PaperNO = 7;
        startup::SaveExamState(state);
        QVERIFY(state.StateSaved);
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray("\"00:45:10\"\r\n"));
        QCOMPARE(TestEnv::readFile(app("MyNumberT")), QByteArray("7\r\n"));
        QCOMPARE(TestEnv::readFile(app("Reload/sub/x.dat")), QByteArray("x"));
        QVERIFY(!QFile::exists(app("Reload.new")));
        QVERIFY(!QFile::exists(app("Reload.ready")));

        // A later run: files lost from the examinee folder come back from the saved copy; files only there stay.
        state = startup::ExamState(); // a new run of the program
        QFile::remove(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001\\BLANK1.C")));
        startup::RestoreExamState(state);
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\WEXAM\\24010001\\BLANK1.C")), QByteArray("mine"));
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\only-here.c"), "stays");
        QVERIFY(
            startup::RestoreExamState(state).keptNewerFolder); // work the saved copy does not hold: resumed as it is
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\WEXAM\\24010001\\only-here.c")), QByteArray("stays"));
        QVERIFY(state.ExamClock && state.ClockReader);
        QCOMPARE(state.ClockReader->TimeLong(), 45 * 60 + 10);
        QCOMPARE(state.ClockReader->TimeStr(), QStringLiteral("00:45:10"));
        QCOMPARE(state.PaperNO, qint16(7));
        state.ExamClock->RefreshTime();
        QCOMPARE(state.ClockReader->TimeLong(), 45 * 60 + 9);
    }

    void saveReplacesEverythingAndHandlesNoClock()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\old.c"), "old");
        setClock(state, QStringLiteral("00:10:00"));
        state.PaperNO = 3;
        QVERIFY(startup::SaveExamState(state));
        // Second save without a clock or an examinee folder (the login cancelled at the start of the next run):
        // the saved exam is not replaced by an empty one.
        QDir(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001"))).removeRecursively();
        state = startup::ExamState(); // a new run of the program
        QVERIFY(startup::SaveExamState(state));
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray("\"00:10:00\"\r\n"));
        QCOMPARE(TestEnv::readFile(app("MyNumberT")), QByteArray("3\r\n"));
        QCOMPARE(TestEnv::readFile(app("Reload/old.c")), QByteArray("old"));
        // An examinee folder but no clock of this run: the folder is saved with the saved time and number.
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\old.c"), "newer");
        QVERIFY(startup::SaveExamState(state));
        QCOMPARE(TestEnv::readFile(app("Reload/old.c")), QByteArray("newer"));
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray("\"00:10:00\"\r\n"));
        QCOMPARE(TestEnv::readFile(app("MyNumberT")), QByteArray("3\r\n"));

        // With nothing saved before and no clock, the save holds what there is: no time, PaperNO 0.
        TestEnv fresh;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c"), "a");
        QVERIFY(startup::SaveExamState(state));
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray());
        QCOMPARE(TestEnv::readFile(app("MyNumberT")), QByteArray("0\r\n"));
        QVERIFY(!startup::SavedExamExists());
        // Restoring that state: empty clock text gives 0 seconds, PaperNO 0.
        state.PaperNO = 5;
        startup::RestoreExamState(state);
        QCOMPARE(state.ClockReader->TimeLong(), 0);
        QCOMPARE(state.PaperNO, qint16(0));
        QVERIFY(startup::FolderExists(QStringLiteral("C:\\WEXAM\\24010001")));
    }

    void restoreWithoutSavedState()
    {
        TestEnv env;
        startup::ExamState state;
        startup::CreateFolder(QStringLiteral("C:\\WEXAM"));
        state.PaperNO = 4;
        startup::RestoreExamState(state);
        QVERIFY(startup::FolderExists(QStringLiteral("C:\\WEXAM\\24010001")));
        QCOMPARE(state.ClockReader->TimeLong(), 0);
        QCOMPARE(state.PaperNO, qint16(4));
        TestEnv::writeFile(app("MyNumberT"), "seven\r\n");
        startup::RestoreExamState(state);
        QCOMPARE(state.PaperNO, qint16(4));
        TestEnv::writeFile(app("MyNumberT"), "2.5\r\n");
        startup::RestoreExamState(state);
        QCOMPARE(state.PaperNO, qint16(2));
    }

    void failedSaveKeepsPreviousState()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c"), "first");
        setClock(state, QStringLiteral("00:30:00"));
        state.PaperNO = 2;
        startup::SaveExamState(state);
        // The new state cannot be completed (its completion mark cannot be written): nothing old is lost.
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c"), "second");
        QDir().mkpath(app("Reload.ready/blocker"));
        state.PaperNO = 9;
        startup::SaveExamState(state);
        QCOMPARE(TestEnv::readFile(app("Reload/a.c")), QByteArray("first"));
        QCOMPARE(TestEnv::readFile(app("MyNumberT")), QByteArray("2\r\n"));
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray("\"00:30:00\"\r\n"));
        QVERIFY(!QFile::exists(app("Reload.new")));
        QVERIFY(!QFile::exists(app("MyNumberT.new")));
    }

    // A file of the examinee folder that cannot be copied (here a socket) is left out of the save; everything else
    // is saved, the save says it is incomplete, and leaving keeps the examinee folder so nothing is lost.
    void saveCommitsWhatItCouldCopy()
    {
        TestEnv env;
        startup::ExamState state;
        const QString examinee = QStringLiteral("C:\\WEXAM\\24010001");
        TestEnv::writeFile(examinee + QStringLiteral("\\a.c"), "first");
        setClock(state, QStringLiteral("00:30:00"));
        state.PaperNO = 2;
        QVERIFY(startup::SaveExamState(state));

        TestEnv::writeFile(examinee + QStringLiteral("\\a.c"), "second");
        TestEnv::writeFile(examinee + QStringLiteral("\\sub\\b.c"), "b");
        const QByteArray socketPath = QFile::encodeName(TestEnv::host(examinee) + QStringLiteral("/sock"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(static_cast<size_t>(socketPath.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        setClock(state, QStringLiteral("00:20:00"));
        state.PaperNO = 5;
        state.StateSaved = false;

        const startup::LeaveResult left = startup::LeaveExam(state);
        QVERIFY(!left.saved && !left.folderRemoved);
        QVERIFY(startup::LeaveNotice(left).value_or(QString()).contains(QStringLiteral("已保留")));
        QVERIFY(state.StateSaved);
        QCOMPARE(TestEnv::readFile(app("Reload/a.c")), QByteArray("second"));
        QCOMPARE(TestEnv::readFile(app("Reload/sub/b.c")), QByteArray("b"));
        QVERIFY(!QFileInfo::exists(app("Reload/sock")));
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray("\"00:20:00\"\r\n"));
        QCOMPARE(TestEnv::readFile(app("MyNumberT")), QByteArray("5\r\n"));
        QVERIFY(!QFile::exists(app("Reload.new")));
        // The examinee folder stays as it was.
        QCOMPARE(TestEnv::readFile(examinee + QStringLiteral("\\a.c")), QByteArray("second"));
        QVERIFY(QFileInfo::exists(QFile::decodeName(socketPath)));

        // The next run resumes the newer paper, not the older one.
        state = startup::ExamState(); // a new run of the program
        QDir(TestEnv::host(examinee)).removeRecursively();
        startup::RestoreExamState(state);
        QCOMPARE(TestEnv::readFile(examinee + QStringLiteral("\\a.c")), QByteArray("second"));
        QCOMPARE(state.PaperNO, qint16(5));
        QCOMPARE(state.ClockReader->TimeLong(), 1200);
    }

    // A swap cut short after the old copy was put aside but before the mark: the old copy comes back.
    void interruptedSaveWithoutMarkKeepsOldCopy()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c"), "first");
        state.PaperNO = 2;
        QVERIFY(startup::SaveExamState(state));
        QVERIFY(QDir().rename(app("Reload"), app("Reload.old")));
        TestEnv::writeFile(app("Reload.new/a.c"), "half");
        state = startup::ExamState(); // a new run of the program
        QDir(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001"))).removeRecursively();
        startup::RestoreExamState(state);
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c")), QByteArray("first"));
        QCOMPARE(TestEnv::readFile(app("Reload/a.c")), QByteArray("first"));
        QVERIFY(!QFile::exists(app("Reload.new")));
    }

    void leaveExamRemovesTheFolderOnlyWhenSaved()
    {
        TestEnv env;
        startup::ExamState state;
        const QString examinee = QStringLiteral("C:\\WEXAM\\24010001");
        TestEnv::writeFile(examinee + QStringLiteral("\\a.c"), "first");
        setClock(state, QStringLiteral("00:30:00"));
        state.PaperNO = 4;
        startup::LeaveResult left = startup::LeaveExam(state);
        QVERIFY(left.saved && left.folderRemoved);
        QVERIFY(!startup::LeaveNotice(left));
        QVERIFY(state.StateSaved);
        QVERIFY(!QFile::exists(TestEnv::host(examinee)));
        QCOMPARE(TestEnv::readFile(app("Reload/a.c")), QByteArray("first"));

        // Already saved in this run, then new work and less time (a resumed paper): saved again, nothing lost.
        TestEnv::writeFile(examinee + QStringLiteral("\\a.c"), "second");
        setClock(state, QStringLiteral("00:20:00"));
        left = startup::LeaveExam(state);
        QVERIFY(left.saved && left.folderRemoved);
        QCOMPARE(TestEnv::readFile(app("Reload/a.c")), QByteArray("second"));
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray("\"00:20:00\"\r\n"));
        // The same files but less time left: the time is saved again too.
        TestEnv::writeFile(examinee + QStringLiteral("\\a.c"), "second");
        setClock(state, QStringLiteral("00:19:00"));
        QVERIFY(startup::LeaveExam(state).saved);
        QCOMPARE(TestEnv::readFile(app("MyTestTime")), QByteArray("\"00:19:00\"\r\n"));

        // A save that cannot complete keeps the examinee folder and says why.
        TestEnv::writeFile(examinee + QStringLiteral("\\a.c"), "third");
        QDir().mkpath(app("Reload.ready/blocker"));
        left = startup::LeaveExam(state);
        QVERIFY(!left.saved && !left.folderRemoved);
        QVERIFY(!left.problem.isEmpty());
        QCOMPARE(TestEnv::readFile(examinee + QStringLiteral("\\a.c")), QByteArray("third"));
        QCOMPARE(TestEnv::readFile(app("Reload/a.c")), QByteArray("second"));
    }

    // A folder in the place of a file of the saved state gives way to the file; the examinee folder is removed only
    // once the number is really saved.
    void saveReplacesAFolderInAFilesPlace()
    {
        TestEnv env;
        startup::ExamState state;
        const QString examinee = QStringLiteral("C:\\WEXAM\\24010001");
        TestEnv::writeFile(examinee + QStringLiteral("\\a.c"), "work");
        QDir().mkpath(app("MyNumberT/inside"));
        TestEnv::writeFile(app("MyNumberT/inside/x"), "x");
        setClock(state, QStringLiteral("00:30:00"));
        state.PaperNO = 4;
        const startup::LeaveResult left = startup::LeaveExam(state);
        QVERIFY(left.saved && left.folderRemoved);
        QCOMPARE(TestEnv::readFile(app("MyNumberT")), QByteArray("4\r\n"));
        QCOMPARE(TestEnv::readFile(app("Reload/a.c")), QByteArray("work"));
    }

    // A crash ended the exam: the record of the exam in progress gives the set and the time; the folder is newer
    // than the saved copy and is resumed as it is.
    void resumeAfterACrash()
    {
        TestEnv env;
        startup::ExamState state;
        const QString examinee = QStringLiteral("C:\\WEXAM\\24010001");
        TestEnv::writeFile(examinee + QStringLiteral("\\BLANK1.C"), "set 8");
        setClock(state, QStringLiteral("00:40:00"));
        state.PaperNO = 8;
        QVERIFY(startup::LeaveExam(state).folderRemoved);
        // The next run draws set 2 and works on it until the crash.
        state = startup::ExamState(); // a new run of the program
        TestEnv::writeFile(examinee + QStringLiteral("\\BLANK1.C"), "set 2, my work");
        setClock(state, QStringLiteral("00:31:15"));
        state.PaperNO = 2;
        startup::NoteExamInProgress(state);
        QVERIFY(startup::ReadExamInProgress());
        QCOMPARE(startup::ReadExamInProgress()->number, qint16(2));
        // The crash; the next run.
        state = startup::ExamState(); // a new run of the program
        QVERIFY(startup::ExamineeFolderUnsaved());
        QVERIFY(startup::SavedExamExists());
        QVERIFY(startup::RestoreExamState(state).keptNewerFolder);
        QCOMPARE(TestEnv::readFile(examinee + QStringLiteral("\\BLANK1.C")), QByteArray("set 2, my work"));
        QCOMPARE(state.PaperNO, qint16(2));
        QCOMPARE(state.ClockReader->TimeStr(), QStringLiteral("00:31:15"));
        // A complete save ends the record.
        QVERIFY(startup::SaveExamState(state));
        QVERIFY(!startup::ReadExamInProgress());
        QVERIFY(!startup::ExamineeFolderUnsaved());
    }

    // A new paper puts unsaved work aside in a dated folder; the newest few are kept.
    void unsavedFolderIsBackedUp()
    {
        TestEnv env;
        startup::ExamState state;
        const QString examinee = QStringLiteral("C:\\WEXAM\\24010001");
        QVERIFY(!startup::BackUpUnsavedExamineeFolder()); // nothing there
        for (int i = 0; i < startup::keptBackups + 2; ++i) {
            TestEnv::writeFile(examinee + QStringLiteral("\\work.c"), QByteArray::number(i));
            const std::optional<QString> kept = startup::BackUpUnsavedExamineeFolder();
            QVERIFY(kept);
            QVERIFY(!startup::FolderExists(examinee));
            QCOMPARE(TestEnv::readFile(*kept + QStringLiteral("/work.c")), QByteArray::number(i));
        }
        const QStringList backups = QDir(app("Backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(backups.size(), startup::keptBackups);
        QCOMPARE(TestEnv::readFile(app("Backup/") + backups.last() + QStringLiteral("/work.c")),
                 QByteArray::number(startup::keptBackups + 1));
        // A saved folder needs no copy.
        TestEnv::writeFile(examinee + QStringLiteral("\\work.c"), "saved");
        QVERIFY(startup::SaveExamState(state));
        QVERIFY(!startup::BackUpUnsavedExamineeFolder());
        QVERIFY(startup::FolderExists(examinee));
    }

    void interruptedSaveRecovers()
    {
        TestEnv env;
        startup::ExamState state;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c"), "first");
        setClock(state, QStringLiteral("00:30:00"));
        state.PaperNO = 2;
        startup::SaveExamState(state);
        // A save cut short before it was complete: the half-built copy is dropped, the old state stays.
        TestEnv::writeFile(app("Reload.new/a.c"), "half");
        TestEnv::writeFile(app("MyNumberT.new"), "9\r\n");
        state = startup::ExamState(); // a new run of the program
        startup::RestoreExamState(state);
        QCOMPARE(state.PaperNO, qint16(2));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c")), QByteArray("first"));
        QVERIFY(!QFile::exists(app("Reload.new")));
        // A save cut short during the swap (everything new was complete): it is finished. (The leaving flow had not
        // removed the examinee folder yet; here it is gone, so the restore has to bring the new copy back.)
        QDir(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001"))).removeRecursively();
        QDir().rename(app("Reload"), app("Reload.old"));
        TestEnv::writeFile(app("Reload.new/a.c"), "complete");
        TestEnv::writeFile(app("MyTestTime.new"), "\"00:20:00\"\r\n");
        TestEnv::writeFile(app("MyNumberT.new"), "6\r\n");
        TestEnv::writeFile(app("Reload.ready"), "");
        startup::RestoreExamState(state);
        QCOMPARE(state.PaperNO, qint16(6));
        QCOMPARE(state.ClockReader->TimeLong(), 1200);
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\WEXAM\\24010001\\a.c")), QByteArray("complete"));
        QVERIFY(!QFile::exists(app("Reload.old")));
        QVERIFY(!QFile::exists(app("Reload.ready")));
    }

    void deleteFolderTree()
    {
        TestEnv env;
        startup::ExamState state;
        QList<int> waits;
        platform::setWaitFunction([&](int ms) { waits.append(ms); });
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\ro.bat"), "x");
        QFile::setPermissions(TestEnv::host(QStringLiteral("C:\\vomp\\ro.bat")), QFileDevice::ReadOwner);
        startup::DeleteFolderTree(QStringLiteral("c:\\vomp"));
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\vomp")));
        QCOMPARE(waits, QList<int>({300, 300}));
        startup::DeleteFolderTree(QStringLiteral("C:\\nothing")); // no failure
    }

    void unpackFolderPaths_data()
    {
        QTest::addColumn<QString>("unpackFolder");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("marker");
        QTest::newRow("windows") << QStringLiteral("C:\\z\\Resource\\TEMP\\")
                                 << QStringLiteral("C:\\z\\Resource\\TEMP\\Resource\\download.ini")
                                 << QStringLiteral("C:\\z\\Resource\\TEMP\\Resource");
        QTest::newRow("host") << QStringLiteral("/tmp/set/") << QStringLiteral("/tmp/set/Resource/download.ini")
                              << QStringLiteral("/tmp/set/Resource");
    }
    void unpackFolderPaths()
    {
        QFETCH(QString, unpackFolder);
        startup::ExamState state;
        state.ResTempFolder = unpackFolder;
        QTEST(state.DownloadIni(), "index");
        QTEST(state.MarkerFolder(), "marker");
    }

    void mainStart()
    {
        TestEnv env;
        startup::ExamState state;
        platform::SingleInstance first(QStringLiteral("zelt-test-%1.lock").arg(QCoreApplication::applicationPid()));
        QVERIFY(startup::Main(first, state));
        QVERIFY(startup::FolderExists(QStringLiteral("C:\\WEXAM")));
        QVERIFY(!state.HasOldPaper);
        QCOMPARE(state.Edition, QStringLiteral("发行版"));
        QCOMPARE(state.ResTempFolder, env.appDir() + QStringLiteral("\\Resource\\TEMP\\"));
        QCOMPARE(state.DownloadIni(), env.appDir() + QStringLiteral("\\Resource\\TEMP\\Resource\\download.ini"));
        QCOMPARE(startup::firstWindow(state), startup::FirstWindow::Splash);
        state.Edition = QStringLiteral("测试版");
        QCOMPARE(startup::firstWindow(state), startup::FirstWindow::Login);
        state.Edition = QStringLiteral("x");
        QCOMPARE(startup::firstWindow(state), startup::FirstWindow::None);
        QVERIFY(env.dialogs().shown.isEmpty());

        // An earlier paper is noticed.
        state = startup::ExamState(); // a new run of the program
        startup::CreateFolder(QStringLiteral("C:\\WEXAM\\24010001"));
        QVERIFY(startup::Main(first, state));
        QVERIFY(state.HasOldPaper);
    }

    // The test's lock lies in its own runtime folder, never in the user's.
    void lockLiesInTheRuntimeFolder()
    {
        TestEnv env;
        startup::ExamState state;
        platform::SingleInstance instance;
        QCOMPARE(instance.lockPath(), env.runtimeDir() + QStringLiteral("/zelt.lock"));
        QVERIFY(instance.acquire());
        QVERIFY(QFileInfo::exists(instance.lockPath()));
    }

    // A lock left behind by a copy that died (crashed, killed) is taken over.
    void staleLockTakenOver()
    {
        TestEnv env;
        startup::ExamState state;
        platform::SingleInstance instance;
        const QString path = instance.lockPath();
        const pid_t child = fork();
        if (child == 0) {
            // The child takes the lock and dies without releasing it.
            QLockFile lock(path);
            _exit(lock.tryLock(0) ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(instance.acquire());
        QVERIFY(startup::Main(instance, state));
        QVERIFY(env.dialogs().shown.isEmpty());
        // A lock whose holder lives is not taken over.
        platform::SingleInstance second;
        QVERIFY(!second.acquire());
    }

    void secondInstanceIsRefused()
    {
        TestEnv env;
        startup::ExamState state;
        const QString name = QStringLiteral("zelt-test2-%1.lock").arg(QCoreApplication::applicationPid());
        platform::SingleInstance first(name);
        QVERIFY(first.acquire());
        platform::SingleInstance second(name);
        env.dialogs().queueAnswer(platform::Dialogs::Answer::Ok);
        QVERIFY(!startup::Main(second, state,
                               [](const QString &text, const QString &caption, platform::Dialogs::Icon icon) {
                                   platform::dialogs().message(text, caption, platform::Dialogs::Buttons::Ok, icon);
                               }));
        QCOMPARE(env.dialogs().shown.size(), 1);
        QCOMPARE(env.dialogs().shown[0].text, QStringLiteral("程序已经运行，不能再次装载。"));
        QCOMPARE(env.dialogs().shown[0].caption, QStringLiteral("ZELT二级C公益版"));
        QVERIFY(env.dialogs().shown[0].icon == platform::Dialogs::Icon::Exclamation);
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\WEXAM"))); // nothing on disk changed
    }
};

QTEST_GUILESS_MAIN(StateTest)
#include "tst_state.moc"
