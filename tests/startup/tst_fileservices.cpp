/*
 * Tests the startup file services and the path helpers under a TestEnv that maps Windows drive
 * paths onto host folders (drive_c and so on under env.drives()), matching names to existing
 * entries whatever their letter case. The tests cover drive mapping, the relative-containment
 * check, existence checks, and folder create, copy and delete, including links and read-only
 * files. They also cover GBK text with CRLF line ends and the bounded reader. That reader refuses
 * non-regular files, oversized files and links that leave a confining folder, throwing
 * platform::ReadFailure with a problem code; other failures throw platform::Failure. Each test
 * builds its own TestEnv.
 */
#include "Checks.h"
#include "Require.h"
#include "TestEnv.h"

#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "startup/FileServices.h"
#include "startup/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace zelt;

class FileServicesTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void pathsMapDrivesAndMatchCase()
    {
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\Blank1.c"), "x");
        // A lookup in another letter case resolves to the name on disk (Blank1.c). A D: path that
        // does not exist maps as written.
        QCOMPARE(TestEnv::host(QStringLiteral("c:\\wexam\\24010001\\BLANK1.C")),
                 env.drives() + QStringLiteral("/drive_c/WEXAM/24010001/Blank1.c"));
        QCOMPARE(TestEnv::host(QStringLiteral("D:\\tc\\x")), env.drives() + QStringLiteral("/drive_d/tc/x"));
        // Separators collapse and ".." never climbs above the drive.
        QCOMPARE(TestEnv::host(QStringLiteral("C:\\TC\\\\tc.exe")),
                 env.drives() + QStringLiteral("/drive_c/TC/tc.exe"));
        // The two ".." steps stop at the drive root, so C:\..\..\etc becomes drive_c/etc.
        QCOMPARE(TestEnv::host(QStringLiteral("C:\\..\\..\\etc")), env.drives() + QStringLiteral("/drive_c/etc"));
        // Host paths with Windows tails (the application folder joined with "\Resource\TEMP\").
        QCOMPARE(TestEnv::host(env.appDir() + QStringLiteral("\\Resource\\TEMP\\")),
                 env.appDir() + QStringLiteral("/Resource/TEMP"));
    }

    void containedRelative_data()
    {
        // True only for non-empty relative paths without a ".." component. "a..b" passes because
        // the dots are part of a name, "./x" passes, and " .. " with blanks still counts as a
        // climb.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "blank\\twj\\BLANK1.C" << true;
        QTest::newRow("dots in name") << "a..b\\c" << true;
        QTest::newRow("climb") << "..\\x" << false;
        QTest::newRow("inner climb") << "a/../../x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash root") << "\\x" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("climb at the end") << "a\\.." << false;
        QTest::newRow("climb with blanks") << "a/ .. /x" << false;
        QTest::newRow("single dot") << "./x" << true;
    }
    void containedRelative()
    {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QCOMPARE(platform::paths::isContainedRelative(path), ok);
    }

    void existenceTests()
    {
        TestEnv env;
        // A plain file named like a folder: NameExists and FileExists (in any case) are true, and
        // FolderExists is false.
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM"), "a file with the folder's name");
        QVERIFY(startup::NameExists(QStringLiteral("C:\\WEXAM")));
        QVERIFY(!startup::FolderExists(QStringLiteral("C:\\WEXAM")));
        QVERIFY(startup::FileExists(QStringLiteral("c:\\wexam")));
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::CreateFolder(QStringLiteral("C:\\WEXAM")));
        // CreateFolder does not create missing parents, and it throws instead.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::CreateFolder(QStringLiteral("C:\\no\\parent")));
        startup::CreateFolder(QStringLiteral("C:\\vomp"));
        QVERIFY(startup::FolderExists(QStringLiteral("C:\\VOMP")));
        QVERIFY(!startup::FileExists(QStringLiteral("C:\\vomp")));
    }

    void copyFolderKeepsOthersAndReplaces()
    {
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\src\\a.c"), "new a");
        TestEnv::writeFile(QStringLiteral("C:\\src\\sub\\b.c"), "b");
        TestEnv::writeFile(QStringLiteral("C:\\dst\\a.c"), "old a");
        TestEnv::writeFile(QStringLiteral("C:\\dst\\mine.c"), "mine");
        // Merge semantics: same-named files are overwritten, subfolders are copied, and extra
        // files in the destination (mine.c) survive. A missing source throws.
        startup::CopyFolder(QStringLiteral("C:\\src"), QStringLiteral("C:\\dst"));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\dst\\a.c")), QByteArray("new a"));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\dst\\sub\\b.c")), QByteArray("b"));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\dst\\mine.c")), QByteArray("mine"));
        QVERIFY_THROWS_EXCEPTION(platform::Failure,
                                 startup::CopyFolder(QStringLiteral("C:\\missing"), QStringLiteral("C:\\dst")));
    }

    void copyAndDeleteNeverFollowLinksOut()
    {
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\outside\\secret.txt"), "secret");
        TestEnv::writeFile(QStringLiteral("C:\\src\\a.c"), "a");
        const QString src = TestEnv::host(QStringLiteral("C:\\src"));
        const QString outside = TestEnv::host(QStringLiteral("C:\\outside"));
        // Both a folder link and a file link inside the source point outside it.
        QVERIFY(QFile::link(outside, src + QStringLiteral("/dirlink")));
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"), src + QStringLiteral("/filelink")));
        startup::CreateFolder(QStringLiteral("C:\\dst"));
        startup::CopyFolder(QStringLiteral("C:\\src"), QStringLiteral("C:\\dst"));
        QVERIFY(startup::FileExists(QStringLiteral("C:\\dst\\a.c")));
        // Links are skipped entirely, not copied as links or as content.
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\dst\\dirlink")));
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\dst\\filelink")));
        // The forced delete removes the links themselves; the secret file they point to stays
        // intact.
        startup::DeleteFolder(QStringLiteral("C:\\src"), true);
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\src")));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\outside\\secret.txt")), QByteArray("secret"));
    }

    void deleteFolderForceAndReadOnly()
    {
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\ro\\sub\\locked.c"), "x");
        TestEnv::writeFile(QStringLiteral("C:\\ro\\free.c"), "y");
        const QString locked = TestEnv::host(QStringLiteral("C:\\ro\\sub\\locked.c"));
        // Only ReadOwner is left, so the file is read-only. On POSIX the directory permissions
        // alone would allow the unlink, so the throw below comes from DeleteFolder's own check.
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::DeleteFolder(QStringLiteral("C:\\ro"), false));
        QVERIFY(QFileInfo::exists(locked));
        startup::DeleteFolder(QStringLiteral("C:\\ro"), true);
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\ro")));
        // Deleting a folder that is gone throws even with force.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::DeleteFolder(QStringLiteral("C:\\ro"), true));
    }

    void copyAndDeleteFile()
    {
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\a.txt"), "1");
        TestEnv::writeFile(QStringLiteral("C:\\b.txt"), "2");
        // The target B.TXT resolves to the existing b.txt, which is overwritten rather than joined
        // by a second file.
        startup::CopyFile(QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\B.TXT"));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\b.txt")), QByteArray("1"));
        startup::DeleteFile(QStringLiteral("C:\\A.txt"));
        QVERIFY(!startup::NameExists(QStringLiteral("C:\\a.txt")));
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::DeleteFile(QStringLiteral("C:\\a.txt")));
        QVERIFY_THROWS_EXCEPTION(platform::Failure,
                                 startup::CopyFile(QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\c.txt")));
    }

    void copyFileOntoItself_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("same name") << "C:\\WEXAM\\blank1.c";
        QTest::newRow("other letter case") << "c:\\wexam\\BLANK1.C";
        QTest::newRow("with dots") << "C:\\WEXAM\\.\\x\\..\\blank1.c";
    }
    // Copying a file onto itself leaves it as it was; it must not delete the source first.
    void copyFileOntoItself()
    {
        QFETCH(QString, to);
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\blank1.c"), "work");
        VERIFY_SUCCEEDS(startup::CopyFile(QStringLiteral("C:\\WEXAM\\blank1.c"), to));
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\WEXAM\\blank1.c")), QByteArray("work"));
        // Exactly one file remains: the copy created no second name beside blank1.c.
        QCOMPARE(QDir(TestEnv::host(QStringLiteral("C:\\WEXAM"))).entryList(QDir::Files), QStringList{"blank1.c"});
    }

    // A name that exists in the destination in another letter case is replaced (Windows keeps the existing
    // name), never put beside it; a folder so named is merged into.
    void copyFolderReplacesOtherLetterCase()
    {
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\dst\\blank1.c"), "old");
        TestEnv::writeFile(QStringLiteral("C:\\dst\\Sub\\x.c"), "old x");
        TestEnv::writeFile(QStringLiteral("C:\\dst\\Sub\\keep.c"), "keep");
        // The upper-case source names are created on the host directly, because TestEnv::host
        // would fold them onto existing names.
        QVERIFY(QDir().mkpath(env.drives() + QStringLiteral("/drive_c/src/SUB")));
        TestEnv::writeFile(env.drives() + QStringLiteral("/drive_c/src/BLANK1.C"), "new");
        TestEnv::writeFile(env.drives() + QStringLiteral("/drive_c/src/SUB/X.C"), "new x");
        startup::CopyFolder(QStringLiteral("C:\\src"), QStringLiteral("C:\\dst"));
        const QString dst = env.drives() + QStringLiteral("/drive_c/dst");
        // The destination keeps its own spellings, blank1.c and Sub. The content of x.c is
        // replaced, and keep.c is left alone.
        QCOMPARE(QDir(dst).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"blank1.c", "Sub"}));
        QCOMPARE(TestEnv::readFile(dst + QStringLiteral("/blank1.c")), QByteArray("new"));
        QCOMPARE(QDir(dst + QStringLiteral("/Sub")).entryList(QDir::Files), (QStringList{"keep.c", "x.c"}));
        QCOMPARE(TestEnv::readFile(dst + QStringLiteral("/Sub/x.c")), QByteArray("new x"));
    }

    void writeAndReadText()
    {
        TestEnv env;
        // Lines are GBK-encoded with CRLF after each line, including the last. The empty QString
        // becomes an empty line.
        startup::WriteLines(QStringLiteral("C:\\l.txt"), {QStringLiteral("第一行"), QString(), QStringLiteral("x")});
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\l.txt")),
                 platform::gbk::encode(QStringLiteral("第一行")) + QByteArray("\r\n\r\nx\r\n"));
        QCOMPARE(startup::ReadLines(QStringLiteral("C:\\l.txt")),
                 QStringList({QStringLiteral("第一行"), QString(), "x"}));
        // Strings are written in double quotes and numbers bare, one field per line.
        // ReadFirstField strips the quotes.
        startup::WriteFields(QStringLiteral("C:\\f.txt"), {QVariant(QStringLiteral("00:45:10")), QVariant(7)});
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\f.txt")), QByteArray("\"00:45:10\"\r\n7\r\n"));
        QCOMPARE(startup::ReadFirstField(QStringLiteral("C:\\f.txt")), QStringLiteral("00:45:10"));
        // A leading blank is dropped and the field ends at the comma, so " 12,13" gives "12".
        TestEnv::writeFile(QStringLiteral("C:\\g.txt"), " 12,13\r\n");
        QCOMPARE(startup::ReadFirstField(QStringLiteral("C:\\g.txt")), QStringLiteral("12"));
        TestEnv::writeFile(QStringLiteral("C:\\e.txt"), "");
        // An empty file gives a null QString, while a missing file throws.
        QCOMPARE(startup::ReadFirstField(QStringLiteral("C:\\e.txt")), QString());
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::ReadFirstField(QStringLiteral("C:\\none.txt")));
    }

    void lineEnds_data()
    {
        // CR, LF and CRLF each end one line, while "\n\r" counts as two ends. A final line end
        // adds no empty line, and an empty file gives an empty list.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList({"a", "b"});
        QTest::newRow("cr only") << QByteArray("a\rb\r") << QStringList({"a", "b"});
        QTest::newRow("lf only") << QByteArray("a\nb") << QStringList({"a", "b"});
        QTest::newRow("blank lines kept") << QByteArray("a\r\n\r\n\nb") << QStringList({"a", "", "", "b"});
        QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << QStringList({"a", "", "b"});
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\t.c"), bytes);
        QCOMPARE(startup::ReadLines(QStringLiteral("C:\\t.c")), lines);
    }

    // Only a regular file within the size limit is read; anything else fails at once, naming the path as the
    // program speaks it. Links are followed only inside the folder given as within.
    void readsRegularFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confined");
        // A problem of -1 means the read should succeed and return the lines a and b.
        QTest::addColumn<int>("problem"); // -1: read
        const int ok = -1;
        QTest::newRow("plain file") << "a.txt" << true << ok;
        QTest::newRow("other letter case") << "A.TXT" << true << ok;
        QTest::newRow("link inside") << "inside.lnk" << true << ok;
        QTest::newRow("missing") << "none.txt" << true << int(platform::ReadProblem::Missing);
        QTest::newRow("folder") << "sub" << true << int(platform::ReadProblem::NotRegular);
        QTest::newRow("fifo") << "pipe" << false << int(platform::ReadProblem::NotRegular);
        // The same /dev/zero link gives NotRegular when unconfined but LinkOutside when confined
        // to C:\WEXAM, so the confinement check comes before the file-type check.
        QTest::newRow("link to /dev/zero") << "zero.lnk" << false << int(platform::ReadProblem::NotRegular);
        QTest::newRow("link to /dev/zero confined") << "zero.lnk" << true << int(platform::ReadProblem::LinkOutside);
        QTest::newRow("link leading outside") << "outside.lnk" << true << int(platform::ReadProblem::LinkOutside);
        // Unconfined, the link to ../secret.txt is followed and its two lines are read.
        QTest::newRow("link leading outside unconfined") << "outside.lnk" << false << ok;
        QTest::newRow("one byte over the limit") << "big.dat" << false << int(platform::ReadProblem::TooLarge);
    }
    void readsRegularFilesOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, confined);
        QFETCH(int, problem);
        TestEnv env;
        const QString folder = env.drives() + QStringLiteral("/drive_c/WEXAM");
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\a.txt"), "a\r\nb\r\n");
        TestEnv::writeFile(QStringLiteral("C:\\secret.txt"), "a\r\nb\r\n");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        // A FIFO with no writer would block a plain open. The 5 s bound below catches that.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.lnk")));
        QVERIFY(QFile::link(QStringLiteral("a.txt"), folder + QStringLiteral("/inside.lnk")));
        QVERIFY(QFile::link(QStringLiteral("../secret.txt"), folder + QStringLiteral("/outside.lnk")));
        if (name == QLatin1String("big.dat")) {
            QFile big(folder + QStringLiteral("/big.dat"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            // resize makes a file of maxReadBytes + 1 bytes without writing them, one over the
            // limit.
            QVERIFY(big.resize(platform::maxReadBytes + 1));
        }

        const QString path = QStringLiteral("C:\\WEXAM\\") + name;
        // An empty within means no confinement.
        const QString within = confined ? QStringLiteral("C:\\WEXAM") : QString();
        QElapsedTimer clock;
        clock.start();
        try {
            const QStringList lines = startup::ReadLines(path, within);
            QCOMPARE(problem, -1);
            QCOMPARE(lines, (QStringList{"a", "b"}));
        } catch (const platform::ReadFailure &f) {
            QCOMPARE(int(f.problem()), problem);
            // The description is the problem text, then ": ", then the Windows path exactly as the
            // caller gave it.
            QCOMPARE(f.description(), startup::readProblemText(f.problem()) + QStringLiteral(": ") + path);
        }
        // Each refusal must be immediate; reading /dev/zero or opening the FIFO would hang or
        // never end.
        QVERIFY(clock.elapsed() < 5000);
    }

    // The INI reader goes through the same reader: a FIFO or a device link is an unreadable file, never a wait.
    void iniReaderNeverBlocks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("fifo") << "pipe.ini";
        QTest::newRow("link to /dev/zero") << "zero.ini";
        QTest::newRow("link to /dev/urandom") << "random.ini";
    }
    void iniReaderNeverBlocks()
    {
        QFETCH(QString, name);
        TestEnv env;
        const QString folder = env.drives() + QStringLiteral("/drive_c");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.ini")).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.ini")));
        QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), folder + QStringLiteral("/random.ini")));
        QElapsedTimer clock;
        clock.start();
        // An unreadable INI gives nullopt from readIniRaw and an empty QString from ReadIni, with
        // no exception.
        QCOMPARE(startup::readIniRaw(QStringLiteral("status"), QStringLiteral("time"), QStringLiteral("C:\\") + name),
                 std::nullopt);
        QCOMPARE(startup::ReadIni(QStringLiteral("status"), QStringLiteral("time"), QStringLiteral("C:\\") + name),
                 QString());
        QVERIFY(clock.elapsed() < 5000);
    }

    void unreadableFileIsDenied()
    {
        // Root bypasses file permissions, so the Denied case cannot occur and the test is skipped.
        SKIP_UNLESS_USER(::geteuid() != 0, "runs as root, who may read any file");
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\locked.txt"), "x");
        // An empty Permissions value removes every permission bit, so even the owner cannot read
        // the file.
        QVERIFY(QFile::setPermissions(TestEnv::host(QStringLiteral("C:\\locked.txt")), QFileDevice::Permissions()));
        try {
            startup::ReadBytes(QStringLiteral("C:\\locked.txt"));
            QFAIL("a file without read permission was read");
        } catch (const platform::ReadFailure &f) {
            QCOMPARE(f.problem(), platform::ReadProblem::Denied);
            // The message is the fixed Denied text followed by the Windows path as given.
            QCOMPARE(f.description(), QStringLiteral("没有权限: C:\\locked.txt"));
        }
    }
};

// No widgets are used, so no QApplication is needed and the GUI-less main suffices.
QTEST_GUILESS_MAIN(FileServicesTest)
#include "tst_fileservices.moc"
