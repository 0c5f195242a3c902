/*
 * Checks how Windows paths map onto the host's drive folders, how messages name paths, and which
 * drive folders exist. platform::paths::hostPath, shownPath and existingDrives are tested
 * directly, together with startup file services that take Windows paths. Each test builds its own
 * TestEnv, and expected values are built from env.drives(), env.appDir() and env.root() at run
 * time.
 */
#include "Checks.h"
#include "TestEnv.h"

#include "platform/Paths.h"
#include "startup/FileServices.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace zelt;

// The path resolver: Windows paths onto the drive folders, rooted paths without a drive letter on C:, lookups
// that never create a drive, and the form in which messages name a path.
class PathsTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Each row gives the expected host path relative to env.drives(), where drive letters become
    // drive_c, drive_d and so on.
    void hostPath_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("underDrives"); // expected host path below the drive root
        QTest::newRow("drive letter") << "C:\\WEXAM\\24010001"
                                      << "drive_c/WEXAM/24010001";
        // The letter maps to a lower-case folder name, while the rest of the path keeps its case.
        QTest::newRow("lower-case letter") << "d:\\TC\\tc.exe"
                                           << "drive_d/TC/tc.exe";
        QTest::newRow("drive only") << "C:"
                                    << "drive_c";
        // "C:" and "C:\" both map to the drive folder itself, with no trailing slash.
        QTest::newRow("drive root") << "C:\\"
                                    << "drive_c";
        // A path that starts with a backslash but has no drive letter lands on drive C.
        QTest::newRow("rooted without drive") << "\\TEMP"
                                              << "drive_c/TEMP";
        QTest::newRow("rooted, deeper") << "\\TEMP\\Resource\\download.ini"
                                        << "drive_c/TEMP/Resource/download.ini";
        QTest::newRow("root alone") << "\\"
                                    << "drive_c";
        // ".." components cannot climb above drive_c: "\..\..\etc\passwd" ends at
        // drive_c/etc/passwd.
        QTest::newRow("rooted climbing") << "\\..\\..\\etc\\passwd"
                                         << "drive_c/etc/passwd";
        // A double leading backslash is not treated as a network share. Its parts become folders
        // on drive C.
        QTest::newRow("two leading separators") << "\\\\server\\share\\x"
                                                << "drive_c/server/share/x";
        // After the leading backslash, forward slashes also count as separators.
        QTest::newRow("rooted then forward slashes") << "\\tmp/x"
                                                     << "drive_c/tmp/x";
        QTest::newRow("climbing above the drive") << "C:\\..\\..\\etc"
                                                  << "drive_c/etc";
    }

    void hostPath()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, underDrives);
        TestEnv env;
        QCOMPARE(platform::paths::hostPath(windowsPath), env.drives() + QLatin1Char('/') + underDrives);
    }

    // A rooted path without a drive letter never reaches the host's root, even where the host has that folder.
    void rootedPathNeverReachesHostRoot()
    {
        TestEnv env;
        // Precondition: the host really has /tmp. This shows the mapping ignores it.
        QVERIFY(QFileInfo(QStringLiteral("/tmp")).isDir());
        QCOMPARE(platform::paths::hostPath(QStringLiteral("\\tmp")), env.drives() + QStringLiteral("/drive_c/tmp"));
        QCOMPARE(platform::paths::hostPath(QStringLiteral("\\")), env.drives() + QStringLiteral("/drive_c"));
        // A path starting with "/" is a host path.
        QCOMPARE(platform::paths::hostPath(QStringLiteral("/tmp")), QStringLiteral("/tmp"));
        // A host path written with backslashes comes back with slashes and without its trailing
        // separator.
        QCOMPARE(platform::paths::hostPath(env.appDir() + QStringLiteral("\\Resource\\TEMP\\")),
                 env.appDir() + QStringLiteral("/Resource/TEMP"));
    }

    void rootedPathsWriteOnDriveC()
    {
        TestEnv env;
        startup::CreateFolder(QStringLiteral("\\TEMP"));
        startup::WriteLines(QStringLiteral("\\TEMP\\x.txt"), {QStringLiteral("x")});
        // WriteLines ends every line with CR LF, so "x" becomes "x\r\n".
        QCOMPARE(TestEnv::readFile(env.drives() + QStringLiteral("/drive_c/TEMP/x.txt")), QByteArray("x\r\n"));
        // Lookups ignore case: "C:\temp\X.TXT" finds TEMP/x.txt.
        QVERIFY(startup::FileExists(QStringLiteral("C:\\temp\\X.TXT")));
        startup::DeleteFolder(QStringLiteral("\\TEMP"), true);
        // The folder is gone together with the file in it.
        QVERIFY(!QFileInfo::exists(env.drives() + QStringLiteral("/drive_c/TEMP")));
    }

    void caseOfExistingComponentsIsMatched()
    {
        TestEnv env;
        TestEnv::writeFile(QStringLiteral("C:\\WEXAM\\24010001\\Blank1.c"), "x");
        // Components that already exist are matched without regard to case, and their host
        // spelling (WEXAM, Blank1.c) is returned.
        QCOMPARE(platform::paths::hostPath(QStringLiteral("c:\\wexam\\24010001\\BLANK1.C")),
                 env.drives() + QStringLiteral("/drive_c/WEXAM/24010001/Blank1.c"));
        // WEXAM takes its existing spelling, while the new components "new" and "File.C" stay as
        // written.
        QCOMPARE(platform::paths::hostPath(QStringLiteral("\\wexam\\new\\File.C")),
                 env.drives() + QStringLiteral("/drive_c/WEXAM/new/File.C"));
    }

    // Looking a path up never creates its drive folder; only writing does.
    void lookupsDoNotCreateDrives()
    {
        TestEnv env;
        const QString driveD = env.drives() + QStringLiteral("/drive_d");
        const QString x = QStringLiteral("D:\\x");
        // hostPath maps D: even though drive_d does not exist, and does not create it.
        QCOMPARE(platform::paths::hostPath(x), driveD + QStringLiteral("/x"));
        QVERIFY(!startup::NameExists(x));
        QVERIFY(!startup::FileExists(x));
        QVERIFY(!startup::FolderExists(x));
        // Reading and deleting on a missing drive throw platform::Failure instead of creating the
        // drive folder.
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::ReadBytes(x));
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::DeleteFolder(x, true));
        QVERIFY_THROWS_EXCEPTION(platform::Failure, startup::DeleteFile(x));
        QVERIFY(!QFileInfo::exists(driveD));
        // No drive folder exists yet, drive_c included, so the list is empty.
        QVERIFY(platform::paths::existingDrives().isEmpty());

        // Writing is what creates drive folders: this makes drive_d, and WriteLines below makes
        // drive_e.
        startup::CreateFolder(x);
        QVERIFY(QFileInfo(driveD + QStringLiteral("/x")).isDir());
        startup::WriteLines(QStringLiteral("E:\\y.txt"), {QStringLiteral("y")});
        QVERIFY(QFileInfo(env.drives() + QStringLiteral("/drive_e/y.txt")).isFile());
        TestEnv::writeFile(QStringLiteral("C:\\z.txt"), "z");
        // Each entry pairs a letter with its host folder, in letter order C, D, E.
        const QList<std::pair<QChar, QString>> drives{{QLatin1Char('C'), env.drives() + QStringLiteral("/drive_c")},
                                                      {QLatin1Char('D'), driveD},
                                                      {QLatin1Char('E'), env.drives() + QStringLiteral("/drive_e")}};
        QCOMPARE(platform::paths::existingDrives(), drives);
    }

    void shownPath_data()
    {
        // The placeholders are swapped for the environment's folders before shownPath is called.
        QTest::addColumn<QString>("path"); // "DRIVES" and "APP" stand for the host folders
        QTest::addColumn<QString>("shown");
        QTest::newRow("windows path") << "C:\\WEXAM\\24010001\\BLANK1.C"
                                      << "C:\\WEXAM\\24010001\\BLANK1.C";
        QTest::newRow("windows path, forward slashes") << "C:/WEXAM/x"
                                                       << "C:\\WEXAM\\x";
        QTest::newRow("rooted") << "\\TEMP\\x"
                                << "C:\\TEMP\\x";
        QTest::newRow("host path on a drive") << "DRIVES/drive_c/WEXAM/24010001/a.c"
                                              << "C:\\WEXAM\\24010001\\a.c";
        QTest::newRow("host path on drive d") << "DRIVES/drive_d/TC"
                                              << "D:\\TC";
        // Paths inside the application folder are shown relative to it. A trailing backslash is
        // kept, as the next row shows.
        QTest::newRow("application folder, mixed") << "APP\\Resource\\TEMP\\blank\\tm.txt"
                                                   << "Resource\\TEMP\\blank\\tm.txt";
        QTest::newRow("application folder, folder form") << "APP\\Resource\\TEMP\\"
                                                         << "Resource\\TEMP\\";
        QTest::newRow("application folder, host form") << "APP/Reload/x/y.c"
                                                       << "Reload\\x\\y.c";
        // A path elsewhere on the host is shown by its file name alone.
        QTest::newRow("elsewhere on the host") << "/var/tmp/secret/name.txt"
                                               << "name.txt";
        // A folder under the drives root that is not a drive folder counts as elsewhere.
        QTest::newRow("not a drive folder") << "DRIVES/other/x.txt"
                                            << "x.txt";
    }

    void shownPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        TestEnv env;
        path.replace(QStringLiteral("DRIVES"), env.drives()).replace(QStringLiteral("APP"), env.appDir());
        const QString s = platform::paths::shownPath(path);
        QCOMPARE(s, shown);
        // No shown path may reveal the environment's root folder.
        QVERIFY(!s.contains(env.root()));
    }

    // A failure names the path the way the program speaks it, never the host folder behind it.
    void failureDescriptionsNameWindowsPaths()
    {
        TestEnv env;
        const QString temp = env.appDir() + QStringLiteral("\\Resource\\TEMP\\blank\\tm.txt");
        // FAILURE_OF yields the description of the failure the call raises, as the comparisons
        // show.
        const QString read = FAILURE_OF(startup::ReadBytes(temp));
        QCOMPARE(read, QStringLiteral("文件未找到: Resource\\TEMP\\blank\\tm.txt"));
        const QString copy =
            FAILURE_OF(startup::CopyFile(QStringLiteral("C:\\none.c"), QStringLiteral("C:\\WEXAM\\a.c")));
        // A missing source is named by the Windows path it was given as.
        QCOMPARE(copy, QStringLiteral("文件未找到: C:\\none.c"));
        TestEnv::writeFile(QStringLiteral("C:\\src\\a.c"), "a");
        // A folder where the copy wants to put the file a.c.
        QVERIFY(QDir().mkpath(env.drives() + QStringLiteral("/drive_c/dst/a.c")));
        const QString folder = FAILURE_OF(startup::CopyFolder(QStringLiteral("C:\\src"), QStringLiteral("C:\\dst")));
        QCOMPARE(folder, QStringLiteral("没有权限: C:\\dst\\a.c"));
        // None of the three descriptions may reveal the environment's root folder.
        for (const QString &d : {read, copy, folder}) {
            QVERIFY2(!d.contains(env.root()), qPrintable(d));
        }
    }
};

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
