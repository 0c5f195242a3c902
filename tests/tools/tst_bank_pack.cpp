#include "TestEnv.h"

#include "paper/BankSettings.h"
#include "paper/VBUnzBas.h"

#include <QProcess>
#include <QtTest>

using namespace zelt;

class BankPackCliTest : public QObject
{
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString err;
    };
    static Run cli(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(ZELT_CLI_PATH), args);
        if (!p.waitForFinished(30000)) {
            return {};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

  private Q_SLOTS:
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
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("bank pack SOURCE_DIR OUT.zip")));
    }

    void packsAndFails()
    {
        TestEnv env;
        const QString src = env.root() + QStringLiteral("/TC004");
        const QString zip = env.root() + QStringLiteral("/Resource/TC004.zip");
        TestEnv::writeFile(src + QStringLiteral("/Resource/download.ini"), "[blank]\n");
        TestEnv::writeFile(src + QStringLiteral("/blank/tm.txt"), QStringLiteral("题目").toUtf8());

        Run r = cli({QStringLiteral("bank"), QStringLiteral("pack"), src, zip});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        VBUnzBas::prepareForDraw(zip, env.root() + QStringLiteral("/unpacked"));
        VBUnzBas::UnzipArchive();
        QVERIFY(TestEnv::readFile(env.root() + QStringLiteral("/unpacked/Resource/ZELT_FREE.log"))
                    .contains(bank::markerText().toLatin1()));

        TestEnv::writeFile(src + QStringLiteral("/blank/px.txt"), QStringLiteral("坏字符 😀").toUtf8());
        r = cli({QStringLiteral("bank"), QStringLiteral("pack"), src, zip});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("blank/px.txt")) && r.err.contains(QStringLiteral("U+1F600")),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(BankPackCliTest)
#include "tst_bank_pack.moc"
