/*
 * Runs zelt-cli through runCli, whose CliRun result carries the exit code and the standard output
 * and error text, and checks the argument handling every command shares. Each data slot fills a
 * table that its same-named test slot reads row by row with QFETCH. Help requests must exit 0 with
 * nothing on standard error. Usage errors must exit 2 with nothing on standard output. The
 * option-form and end-of-options tests use temporary folders so that parsing succeeds and the run
 * reaches real work, which then fails with exit 1.
 */
#include "Cli.h"

#include <QTemporaryDir>
#include <QtTest>

// Argument handling that all zelt-cli commands share: --help, option forms, usage errors and their exit codes.
class CliArgsTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // The usage column is the exact first line of output; mentions are fragments that may appear
    // anywhere, such as option names with their placeholders. The "help among options" row shows
    // that --help still wins when it comes after a valid --set and before a folder.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QStringList>("mentions");
        const QString grade = QStringLiteral("usage: zelt-cli grade --set N [--bank DIR] [--format text|json|csv|html] "
                                             "[--csv-headers zh|en] [--out FILE] [--rerun [--unsafe-run-unisolated]] "
                                             "[--jobs N] FOLDER...\n");
        const QString verify = QStringLiteral("usage: zelt-cli bank verify [--bank DIR] [--set N]\n");
        const QString pack = QStringLiteral("usage: zelt-cli bank pack SOURCE_DIR OUT.zip\n");
        QTest::newRow("grade --help") << QStringList{"grade", "--help"} << grade
                                      << QStringList{"--set <N>", "--bank <DIR>", "--format <text|json|csv|html>"};
        QTest::newRow("grade -h") << QStringList{"grade", "-h"} << grade << QStringList{"--set <N>"};
        QTest::newRow("grade help among options")
            << QStringList{"grade", "--set", "3", "--help", "folder"} << grade << QStringList{"--format"};
        QTest::newRow("bank verify --help")
            << QStringList{"bank", "verify", "--help"} << verify << QStringList{"--bank <DIR>", "--set <N>"};
        QTest::newRow("bank pack --help")
            << QStringList{"bank", "pack", "--help"} << pack << QStringList{"SOURCE_DIR", "OUT.zip"};
    }

    // Every help page must mention --help itself, besides the row's own mentions.
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        QFETCH(QStringList, mentions);
        const CliRun r = runCli(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.startsWith(usage), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("--help")), qPrintable(r.out));
        for (const QString &m : std::as_const(mentions)) {
            QVERIFY2(r.out.contains(m), qPrintable(m + QStringLiteral(" not in:\n") + r.out));
        }
    }

    // Only --help and -h give 0; no command, an unknown command, or "bank" without a known
    // subcommand ("unpack") is a usage error with exit 2.
    void overview_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("--help") << QStringList{"--help"} << 0;
        QTest::newRow("-h") << QStringList{"-h"} << 0;
        QTest::newRow("nothing") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2;
        QTest::newRow("bank alone") << QStringList{"bank"} << 2;
        QTest::newRow("bank unknown") << QStringList{"bank", "unpack"} << 2;
    }

    // Without a command the tool lists every command: on standard output when asked for, else as a complaint.
    void overview()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const CliRun r = runCli(args);
        QCOMPARE(r.exitCode, exitCode);
        // Exit 0 sends the listing to standard output, any other code to standard error; the
        // stream not used must stay empty.
        const QString listing = exitCode == 0 ? r.out : r.err;
        QCOMPARE(exitCode == 0 ? r.err : r.out, QString());
        for (const char *synopsis :
             {"zelt-cli bank pack SOURCE_DIR OUT.zip", "zelt-cli bank verify [--bank DIR]", "zelt-cli grade --set N"}) {
            QVERIFY2(listing.contains(QLatin1String(synopsis)), qPrintable(listing));
        }
    }

    // The rows separate similar failures: "--set=0" and "+1" both break the range 1 to 10. The
    // empty joined value "--bank=" gives a different message from "--bank" with nothing after it.
    // A stray plain word is reported as "unknown argument", a stray option as "Unknown option".
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("verify set=0") << QStringList{"bank", "verify", "--set=0"}
                                      << "zelt-cli bank verify: --set takes a number from 1 to 10";
        QTest::newRow("verify set sign") << QStringList{"bank", "verify", "--set", "+1"}
                                         << "zelt-cli bank verify: --set takes a number from 1 to 10";
        QTest::newRow("verify empty bank")
            << QStringList{"bank", "verify", "--bank="} << "zelt-cli bank verify: option --bank needs a folder";
        QTest::newRow("verify stray word")
            << QStringList{"bank", "verify", "extra"} << "zelt-cli bank verify: unknown argument extra";
        QTest::newRow("verify short option")
            << QStringList{"bank", "verify", "-s", "1"} << "zelt-cli bank verify: Unknown option 's'.";
        QTest::newRow("verify missing value")
            << QStringList{"bank", "verify", "--bank"} << "zelt-cli bank verify: Missing value after '--bank'.";
        QTest::newRow("grade unknown option")
            << QStringList{"grade", "--set", "3", "--fast", "f"} << "zelt-cli grade: Unknown option 'fast'.";
        QTest::newRow("grade no set") << QStringList{"grade", "f"} << "zelt-cli grade: --set is required";
        QTest::newRow("pack one word") << QStringList{"bank", "pack", "src"}
                                       << "zelt-cli bank pack: needs a source folder and an archive name";
        QTest::newRow("pack option") << QStringList{"bank", "pack", "--fast", "a", "b"}
                                     << "zelt-cli bank pack: Unknown option 'fast'.";
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, complaint);
        const CliRun r = runCli(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        // The complaint must be the whole first line, so the newline is part of the match; the
        // usage line must follow later, never first.
        QVERIFY2(r.err.startsWith(complaint + QLatin1Char('\n')), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("\nusage: zelt-cli ")), qPrintable(r.err));
    }

    // "--name value" and "--name=value" mean the same; "--" ends the options so a word may start with "-".
    void optionForms_data()
    {
        // The "mixed order" row also shows that "02" is read as set 2, while "+1" in the
        // usage-error rows is refused.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("separate") << QStringList{"--set", "2", "--bank", "BANK"};
        QTest::newRow("joined") << QStringList{"--set=2", "--bank=BANK"};
        QTest::newRow("mixed order") << QStringList{"--bank=BANK", "--set", "02"};
    }

    void optionForms()
    {
        QFETCH(QStringList, args);
        QTemporaryDir bank;
        QVERIFY(bank.isValid());
        // The data rows cannot know the temporary path, so the placeholder word BANK is swapped
        // for it here.
        args.replaceInStrings(QStringLiteral("BANK"), bank.path());
        const CliRun r = runCli(QStringList{"bank", "verify"} + args);
        // Exit 1 means the check ran and failed, as opposed to 2 for bad usage; with --set 2 the
        // empty folder has no TC002.zip.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QString());
        // Only set 2 was checked, in the given folder, which lacks its archive.
        QVERIFY2(r.out.contains(QStringLiteral("  2  archive  FAIL    ") + bank.path() + QStringLiteral("/TC002.zip")),
                 qPrintable(r.out));
        // The closing summary line says one check was made and one failed, confirming no other set
        // was checked.
        QVERIFY2(r.out.endsWith(QStringLiteral("共1项检查，1项失败\n")), qPrintable(r.out));
    }

    void endOfOptions()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // After "--" a word that looks like an option is the source folder (missing here: a failure, not usage).
        const CliRun r =
            runCli({"bank", "pack", "--", "--not-an-option", dir.path() + QStringLiteral("/out.zip")}, {}, dir.path());
        QCOMPARE(r.exitCode, 1);
        // The failure message begins with "bank pack: ", without the "zelt-cli " prefix that the
        // usage complaints carry.
        QVERIFY2(r.err.startsWith(QStringLiteral("bank pack: ")), qPrintable(r.err));
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(CliArgsTest)
#include "tst_cli_args.moc"
