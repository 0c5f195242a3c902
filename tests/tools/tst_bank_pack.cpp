/*
 * Tests the "bank pack" command through runCli, judging each run by its exit code, its error text
 * and the files left on disk. The usage test checks that a wrong argument count gives status 2 and
 * the usage line. packsAndFails packs a small source folder, unpacks it the way a draw would, and
 * then adds a character the packer must reject. ontoSpecialFiles points the output at a FIFO, at a
 * link to a FIFO, or at a character device, and checks that the packer refuses and leaves the node
 * as it was.
 */
#include "Cli.h"
#include "Require.h"
#include "TestEnv.h"

#include "paper/BankSettings.h"
#include "paper/VBUnzBas.h"

#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace zelt;

class BankPackCliTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // Each row gives an argument count other than the two that follow "bank pack" (SOURCE_DIR and
    // OUT.zip).
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no arguments") << QStringList{QStringLiteral("bank"), QStringLiteral("pack")};
        QTest::newRow("one argument") << QStringList{QStringLiteral("bank"), QStringLiteral("pack"),
                                                     QStringLiteral("x")};
        QTest::newRow("three arguments") << QStringList{QStringLiteral("bank"), QStringLiteral("pack"),
                                                        QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const CliRun r = runCli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("bank pack SOURCE_DIR OUT.zip")));
    }

    // The source holds an index and one question text; the archive is written into a Resource
    // folder that does not exist yet, so packing has to create it.
    void packsAndFails()
    {
        TestEnv env;
        const QString src = env.root() + QStringLiteral("/TC004");
        const QString zip = env.root() + QStringLiteral("/Resource/TC004.zip");
        TestEnv::writeFile(src + QStringLiteral("/Resource/download.ini"), "[blank]\n");
        TestEnv::writeFile(src + QStringLiteral("/blank/tm.txt"), QStringLiteral("题目").toUtf8());

        CliRun r = runCli({QStringLiteral("bank"), QStringLiteral("pack"), src, zip});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        // The archive must open with the settings used for a draw, and the unpacked tree must
        // carry the marker text in Resource/ZELT_FREE.log.
        QVERIFY(paper::VBUnzBas::UnzipArchive(
                    paper::VBUnzBas::settingsForDraw(zip, env.root() + QStringLiteral("/unpacked")))
                    .ok());
        QVERIFY(TestEnv::readFile(env.root() + QStringLiteral("/unpacked/Resource/ZELT_FREE.log"))
                    .contains(paper::bank::markerText().toLatin1()));

        // The second run packs onto the zip that now exists; the added text holds U+1F600, so the
        // run must end with status 1 and name both the relative path and the code point.
        TestEnv::writeFile(src + QStringLiteral("/blank/px.txt"), QStringLiteral("坏字符 😀").toUtf8());
        r = runCli({QStringLiteral("bank"), QStringLiteral("pack"), src, zip});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("blank/px.txt")) && r.err.contains(QStringLiteral("U+1F600")),
                 qPrintable(r.err));
    }

    // The archive replaces a regular file only: a device or FIFO of that name stays as it is.
    void ontoSpecialFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("character device") << "device";
        QTest::newRow("link to a FIFO") << "link";
        QTest::newRow("FIFO") << "fifo";
    }
    void ontoSpecialFiles()
    {
        QFETCH(QString, kind);
        TestEnv env;
        const QString src = env.root() + QStringLiteral("/TC004");
        TestEnv::writeFile(src + QStringLiteral("/Resource/download.ini"), "[blank]\n");
        const QString target = env.root() + QStringLiteral("/target");
        const QByteArray path = QFile::encodeName(target);
        // This starts as the FIFO case; the link and device rows overwrite it with the type they
        // expect to find afterwards.
        mode_t type = S_IFIFO;
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == "link") {
            // Never one to the machine's own devices: a failure here would replace that device.
            QCOMPARE(::mkfifo(QFile::encodeName(env.root() + QStringLiteral("/fifo")).constData(), 0600), 0);
            QVERIFY(QFile::link(env.root() + QStringLiteral("/fifo"), target));
            type = S_IFLNK;
        } else {
            // A null device of this test's own, so that a failure cannot break the machine's /dev/null.
            const bool made = ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            // Without the right to make device nodes, this row is skipped rather than failed.
            SKIP_UNLESS_USER(made, "cannot make a device node here (not root)");
            type = S_IFCHR;
        }
        const CliRun r = runCli({QStringLiteral("bank"), QStringLiteral("pack"), src, target});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("not a regular file")), qPrintable(r.err));
        struct stat st {
        };
        // lstat rather than stat, so that in the link row the link itself is checked and not the
        // FIFO it points to.
        QCOMPARE(::lstat(path.constData(), &st), 0);
        QCOMPARE(st.st_mode & S_IFMT, type);
        // The machine's /dev/null must still be a character device after the run.
        QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
    }
};

QTEST_GUILESS_MAIN(BankPackCliTest)
#include "tst_bank_pack.moc"
