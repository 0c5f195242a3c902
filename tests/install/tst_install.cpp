// The build installed into a temporary prefix: its layout, and the installed programs working from a per-user
// application folder in a temporary home.
#include "Cli.h"
#include "TestEnv.h"

#include "paper/Paper.h"
#include "paper/QuestionSet.h"
#include "platform/Paths.h"
#include "startup/ExamState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace
{

// Runs a program through the shared runProgram helper with an empty fourth argument and a default
// limit of 240000 ms; the install and the bank commands take the default, while the quick option
// checks pass 30000.
CliRun run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 240000)
{
    return runProgram(program, args, env, {}, timeoutMs);
}

// Hex SHA-256 of the whole file; a file that cannot be opened gives an empty array.
QByteArray sha(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Parent folders are made first and any old target is removed, because QFile::copy does not
// overwrite an existing file; a failed copy reports both paths.
void copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    QVERIFY2(QFile::copy(from, to), qPrintable(from + " -> " + to));
}

} // namespace

// QtTest runs the private slots in the order declared, and they share one install and one home, so
// the order matters: infoOptions needs the per-user folder still absent, bankVerify fills it, and
// newerBankReachesTheUser overwrites an installed archive, so it has to stay last.
class InstallTest : public QObject
{
    Q_OBJECT

  private:
    // One temporary folder for the whole case holds the install prefix, the home and the graded
    // candidate, and it is removed with the test object.
    QTemporaryDir tmp;
    QString prefix;
    QString home;

    QString bin(const QString &program) const { return prefix + QStringLiteral("/bin/") + program; }
    QString data() const { return prefix + QStringLiteral("/share/zelt"); }
    // The folder the installed programs fill under HOME; userEnv points HOME at home, so this is
    // where they write.
    QString perUser() const { return home + QStringLiteral("/.local/share/zelt/app"); }

    // The environment of a user who installed the program: a home of their own, none of the overrides.
    QProcessEnvironment userEnv() const
    {
        // Starts from the runner's environment and drops the four override variables, so the
        // programs have only HOME to find their folder by; the fixed locale keeps the checked
        // output from varying with the runner.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"ZELT_APP_DIR", "ZELT_DRIVES", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            e.remove(QLatin1String(name));
        }
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return e;
    }

  private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        prefix = tmp.path() + QStringLiteral("/prefix");
        home = tmp.path() + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(home));
        // Installs the build tree into the prefix with cmake --install; home is left empty, which
        // the later checks on the per-user folder rely on.
        const CliRun r =
            run(QStringLiteral(ZELT_CMAKE_COMMAND),
                {QStringLiteral("--install"), QStringLiteral(ZELT_BINARY_DIR), QStringLiteral("--prefix"), prefix},
                QProcessEnvironment::systemEnvironment());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *path :
             {"bin/zelt", "bin/zelt-cli", "share/zelt/Resource/pdos/PDUMMY.COM",
              "share/zelt/Resource/pdos/RePDUMMY.COM", "share/zelt/Resource/pdos/CONSX.EXE", "share/zelt/PDUMMY.COM",
              "share/zelt/CONSX.EXE", "share/zelt/Resource/page/zelt.htm",
              "share/applications/org.zeltexam.zelt.desktop", "share/metainfo/org.zeltexam.zelt.metainfo.xml",
              "share/icons/hicolor/scalable/apps/zelt.svg", "share/icons/hicolor/16x16/apps/zelt.png",
              "share/icons/hicolor/48x48/apps/zelt.png", "share/icons/hicolor/256x256/apps/zelt.png",
              "share/doc/zelt/copyright"}) {
            QTest::newRow(path) << QString::fromLatin1(path);
        }
        for (int n = 1; n <= 10; ++n) {
            // Three digits, zero-padded: n = 7 gives share/zelt/Resource/TC007.zip, n = 10 gives
            // TC010.zip.
            const QString archive = QStringLiteral("share/zelt/Resource/TC%1.zip").arg(n, 3, 10, QLatin1Char('0'));
            QTest::newRow(qPrintable(archive)) << archive;
        }
#if ZELT_MANPAGES
        QTest::newRow("zelt.1.gz") << "share/man/man1/zelt.1.gz";
        QTest::newRow("zelt-cli.1.gz") << "share/man/man1/zelt-cli.1.gz";
#endif
    }

    void layout()
    {
        QFETCH(QString, path);
        const QFileInfo fi(prefix + QLatin1Char('/') + path);
        // Each path must be a regular file of at least one byte; under bin/ it must also be
        // executable.
        QVERIFY2(fi.isFile() && fi.size() > 0, qPrintable(fi.filePath()));
        if (path.startsWith(QLatin1String("bin/"))) {
            QVERIFY(fi.isExecutable());
        }
    }

    // The installed data holds the data, not the programs or anything a run writes.
    void dataOnly()
    {
        QDirIterator it(data(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(data()).relativeFilePath(it.next());
            for (const char *bad : {"zelt", "zelt-cli", "Reload", "MyTestTime", "MyNumberT", "Resource/TEMP",
                                    "Resource/Temp", "Resource/ZELT_2TC.ini", ".zelt-data"}) {
                // Every entry at any depth, hidden ones included, is checked; a name matches
                // exactly or as a folder prefix, so Reload/MODI1.C is refused through Reload/
                // while Reloaded passes, and the list holds the programs, the exam files
                // newerBankReachesTheUser writes and the .zelt-data marker bankVerify expects.
                QVERIFY2(rel != QLatin1String(bad) && !rel.startsWith(QLatin1String(bad) + QLatin1Char('/')),
                         qPrintable(rel));
            }
        }
    }

    // Both programs answer --help and --version without a display.
    void infoOptions_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QStringList>("expected");
        // Every help row must show these lines too; the version rows hold one exact string
        // instead.
        const QStringList help{"Options:", "--version", "Environment:", "ZELT_APP_DIR", "~/.local/share/zelt/app"};
        QTest::newRow("zelt --help") << "zelt"
                                     << "--help" << (QStringList{"Usage: zelt"} + help);
        QTest::newRow("zelt -h") << "zelt"
                                 << "-h" << (QStringList{"Usage: zelt"} + help);
        QTest::newRow("zelt-cli --help") << "zelt-cli"
                                         << "--help"
                                         << (QStringList{"Usage: zelt-cli", "zelt-cli grade --set N",
                                                         "Exit status:", "  4  a folder to grade is missing"} +
                                             help);
        QTest::newRow("zelt --version") << "zelt"
                                        << "--version" << QStringList{"zelt " ZELT_PROJECT_VERSION "\n"};
        QTest::newRow("zelt -v") << "zelt"
                                 << "-v" << QStringList{"zelt " ZELT_PROJECT_VERSION "\n"};
        QTest::newRow("zelt-cli --version") << "zelt-cli"
                                            << "--version" << QStringList{"zelt-cli " ZELT_PROJECT_VERSION "\n"};
    }

    void infoOptions()
    {
        QFETCH(QString, program);
        QFETCH(QString, arg);
        QFETCH(QStringList, expected);
        QProcessEnvironment e = userEnv();
        // With no display variables and no platform override, a program that needed a window could
        // not get one, so a pass shows the options work headless.
        e.remove(QStringLiteral("DISPLAY"));
        e.remove(QStringLiteral("WAYLAND_DISPLAY"));
        e.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const CliRun r = run(bin(program), {arg}, e, 30000);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        for (const QString &text : expected) {
            QVERIFY2(r.out.contains(text), qPrintable(text + " not in:\n" + r.out));
        }
        // A one-string row is a version row: its text, trailing newline included, must be the
        // whole of standard output.
        if (expected.size() == 1) {
            QCOMPARE(r.out, expected[0]);
        }
        // This holds only because initTestCase made home alone and this slot runs before
        // bankVerify.
        QVERIFY2(!QFileInfo::exists(perUser()), "--help and --version leave the home alone");
    }

#if ZELT_MANPAGES
    // The manual page of zelt-cli gives each command a paragraph of its own and lists every exit status.
    void cliManualPage()
    {
        // Reads the compressed page through gzip -dc from the PATH, so the roff source lands in
        // standard output.
        const CliRun r = run(QStringLiteral("gzip"),
                             {QStringLiteral("-dc"), prefix + QStringLiteral("/share/man/man1/zelt-cli.1.gz")},
                             QProcessEnvironment::systemEnvironment(), 30000);
        QCOMPARE(r.exitCode, 0);
        for (const char *command : {"bank pack SOURCE_DIR", "bank verify [", "grade \\fB"}) {
            // In the roff source each command opens an .IP paragraph, with the hyphen escaped as
            // \- and \fB switching to bold; the C++ literal doubles the backslash.
            const QString paragraph = QStringLiteral(".IP\nzelt\\-cli ") + QLatin1String(command);
            QVERIFY2(r.out.contains(paragraph), qPrintable(paragraph + " not in:\n" + r.out));
        }
        for (int status = 0; status <= 4; ++status) {
            // Each status 0 to 4 must open a .TP entry of its own: for 4, ".TP", a newline, "4", a
            // newline.
            const QString entry = QStringLiteral(".TP\n%1\n").arg(status);
            QVERIFY2(r.out.contains(entry), qPrintable(entry + " not in:\n" + r.out));
        }
    }
#endif

    void unknownArgumentRefused()
    {
        QProcessEnvironment e = userEnv();
        // The offscreen platform lets the windowed program start without a display, so the refusal
        // comes from its argument check: exit status 2, and standard error naming both the bad
        // option and zelt --help.
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const CliRun r = run(bin(QStringLiteral("zelt")), {QStringLiteral("--frobnicate")}, e, 30000);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("--frobnicate")) && r.err.contains(QStringLiteral("zelt --help")),
                 qPrintable(r.err));
    }

    // The installed checker verifies the installed bank through the per-user folder it fills on first use.
    void bankVerify()
    {
        // First use in the fresh home: the command fills the per-user folder, whose archives must
        // then match the installed ones byte for byte.
        const CliRun r =
            run(bin(QStringLiteral("zelt-cli")), {QStringLiteral("bank"), QStringLiteral("verify")}, userEnv());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QStringLiteral("TC003")) || r.out.contains(QStringLiteral("3")), qPrintable(r.out));
        for (int n = 1; n <= 10; ++n) {
            const QString archive = QStringLiteral("/Resource/TC%1.zip").arg(n, 3, 10, QLatin1Char('0'));
            QCOMPARE(sha(perUser() + archive), sha(data() + archive));
        }
        QVERIFY(QFileInfo::exists(perUser() + QStringLiteral("/.zelt-data")));
    }

    // One candidate graded by the installed tool: the answer files of set 3 earn the marks of questions 1 and 2;
    // without the result file of its program, question 3 earns nothing.
    void grade()
    {
        // The candidate folder lies under tmp, not under TestEnv, so its files outlast the block
        // below.
        const QString candidate = tmp.path() + QStringLiteral("/candidate");
        {
            TestEnv env;
            zelt::startup::ExamState state;
            // Opens set 3 from the installed Resource folder and unpacks it below the test
            // environment's root; TestEnv and the exam state end with the block, before the
            // installed tool runs.
            const zelt::paper::SetOpened opened = zelt::paper::openSetForTool(
                state, 3, data() + QStringLiteral("/Resource"), env.root() + QStringLiteral("/unpack"));
            QVERIFY2(opened.ok(), qPrintable(opened.description()));
            for (const auto &set : {state.BlankSet, state.ModiSet}) {
                QVERIFY(set);
                // Each TestDA entry of both sets is mapped to a host path and copied flat into the
                // candidate folder under its own file name.
                for (const QString &answer : set->TestDA()) {
                    const QString host = zelt::platform::paths::hostPath(answer);
                    copyFile(host, candidate + QLatin1Char('/') + QFileInfo(host).fileName());
                }
            }
        }
        const CliRun r =
            run(bin(QStringLiteral("zelt-cli")),
                {QStringLiteral("grade"), QStringLiteral("--set"), QStringLiteral("3"), QStringLiteral("--format"),
                 QStringLiteral("csv"), QStringLiteral("--csv-headers"), QStringLiteral("en"), candidate},
                userEnv());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        // Header, then one row: q1 = 30 from three parts of 10, q2 the same, q3 = 0 over four
        // parts of 0, total 30 + 30 + 0 = 60, status ok with the note on question 3.
        QCOMPARE(r.out, QStringLiteral("candidate,folder,set,q1,q2,q3,total,q1_p1,q1_p2,q1_p3,q2_p1,q2_p2,q2_p3,q3_p1,"
                                       "q3_p2,q3_p3,q3_p4,status,notes\ncandidate,") +
                            candidate +
                            QStringLiteral(",3,30,30,0,60,10,10,10,10,10,10,0,0,0,0,ok,q3: file missing\n"));
        QVERIFY(QFileInfo::exists(perUser() + QStringLiteral("/Resource/TC003.zip")));
    }

    // A newer installed bank reaches the per-user folder at the next start; the saved exam stays as it was.
    void newerBankReachesTheUser()
    {
        const QMap<QString, QByteArray> saved{
            {"Reload/MODI1.C", "my work"}, {"MyTestTime", "00:42:17/"}, {"MyNumberT", "3/"}};
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            TestEnv::writeFile(perUser() + QLatin1Char('/') + it.key(), it.value());
        }
        // Set 3's place now holds set 5: the grade of the same candidate changes with the bank.
        copyFile(data() + QStringLiteral("/Resource/TC005.zip"), data() + QStringLiteral("/Resource/TC003.zip"));
        // The next start: verifying set 3 must carry the replaced archive into the per-user
        // folder, so its copy there now equals TC005.zip.
        const CliRun r =
            run(bin(QStringLiteral("zelt-cli")),
                {QStringLiteral("bank"), QStringLiteral("verify"), QStringLiteral("--set"), QStringLiteral("3")},
                userEnv());
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(sha(perUser() + QStringLiteral("/Resource/TC003.zip")),
                 sha(data() + QStringLiteral("/Resource/TC005.zip")));
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            QCOMPARE(TestEnv::readFile(perUser() + QLatin1Char('/') + it.key()), it.value());
        }
    }
};

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
