#include "Require.h"
#include "TestEnv.h"

#include "desk/DosBoxLaunch.h"
#include "desk/PdosFolder.h"
#include "platform/Paths.h"
#include "startup/FileServices.h"
#include "startup/FixedPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The DOS box's own pieces: the window size in its configuration, the START program that answers the batch
// file's "start /B" line, and a run of DOSBox itself where it is installed.
class DosBoxTest : public QObject
{
    Q_OBJECT

  private:
    // Runs DOSBox without a window on our configuration for driveC, with the batch call replaced by commands.
    // Returns false when DOSBox did not finish in time.
    static bool runDosBox(const QString &root, const QString &driveC, const QByteArray &commands)
    {
        QByteArray conf = zelt::desk::dosBoxConfig({{QLatin1Char('C'), driveC}});
        conf.replace("C:\\vomp\\pdos.bat\n", commands + "exit\n");
        const QString confFile = root + QStringLiteral("/dosbox.conf");
        TestEnv::writeFile(confFile, conf);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("HOME"), root);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root);
        p.start(QStandardPaths::findExecutable(QStringLiteral("dosbox")), {QStringLiteral("-conf"), confFile});
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        return true;
    }

  private Q_SLOTS:
    void windowSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QByteArray>("sdl");
        QTest::newRow("unscaled") << QSize() << QByteArray("[sdl]\noutput=surface\n[mixer]");
        QTest::newRow("1024 x 640") << QSize(1024, 640)
                                    << QByteArray("[sdl]\noutput=opengl\nwindowresolution=1024x640\n[mixer]");
        QTest::newRow("2048 x 1280") << QSize(2048, 1280)
                                     << QByteArray("[sdl]\noutput=opengl\nwindowresolution=2048x1280\n[mixer]");
    }

    void windowSize()
    {
        QFETCH(QSize, window);
        QFETCH(QByteArray, sdl);
        const QByteArray conf = zelt::desk::dosBoxConfig({{QLatin1Char('C'), QStringLiteral("/x/drive_c")}}, window);
        QVERIFY2(conf.startsWith(sdl), conf.constData());
        QVERIFY(conf.endsWith("c:\nPATH Z:\\;C:\\vomp\nC:\\vomp\\pdos.bat\n"));
    }

    void startProgramGoesToTheDosFolder()
    {
        TestEnv env;
        const QString from = zelt::platform::paths::appDir() + QStringLiteral("\\Resource\\pdos\\START.COM");
        const QString to = QStringLiteral("C:\\vomp\\START.COM");
        TestEnv::writeFile(from, "start-1");

        // No DOS-box folder yet: nothing is made.
        zelt::desk::provideStartProgram();
        QVERIFY(!zelt::startup::NameExists(zelt::platform::fixed::vomp()));

        QVERIFY(QDir().mkpath(TestEnv::host(QStringLiteral("C:\\")) + QStringLiteral("/vomp")));
        zelt::desk::provideStartProgram();
        QCOMPARE(TestEnv::readFile(to), QByteArray("start-1"));

        // An older copy is replaced.
        TestEnv::writeFile(from, "start-2");
        zelt::desk::provideStartProgram();
        QCOMPARE(TestEnv::readFile(to), QByteArray("start-2"));

        // Without its source the copy stays, and nothing fails.
        QFile::remove(TestEnv::host(from));
        zelt::desk::provideStartProgram();
        QCOMPARE(TestEnv::readFile(to), QByteArray("start-2"));
    }

    void startRunsTheProgramInDosBox_data()
    {
        QTest::addColumn<bool>("withStart");
        QTest::newRow("with START.COM") << true;
        QTest::newRow("without START.COM") << false;
    }

    void startRunsTheProgramInDosBox()
    {
        QFETCH(bool, withStart);
        const QString built = QStringLiteral(ZELT_BUILD_APP_DIR "/Resource/pdos/START.COM");
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("dosbox")).isEmpty() && QFile::exists(built),
                        "needs DOSBox and the assembled START.COM");
        TestEnv env;
        const QString driveC = env.drives() + QStringLiteral("/drive_c");
        QVERIFY(QDir().mkpath(driveC + QStringLiteral("/vomp")));
        if (withStart) {
            QVERIFY(QFile::copy(built, driveC + QStringLiteral("/vomp/START.COM")));
        }
        // The started batch file leaves its argument in a file; it runs only when START ran it.
        TestEnv::writeFile(driveC + QStringLiteral("/W.BAT"), "@echo off\r\necho started %1 > C:\\RESULT.TXT\r\n");
        QVERIFY(runDosBox(env.root(), driveC, "@start /B C:\\W.BAT arg1\n"));
        if (withStart) {
            QCOMPARE(TestEnv::readFile(driveC + QStringLiteral("/RESULT.TXT")), QByteArray("started arg1\r\n"));
        } else {
            QVERIFY(!QFile::exists(driveC + QStringLiteral("/RESULT.TXT")));
        }
    }
};

QTEST_GUILESS_MAIN(DosBoxTest)
#include "tst_dosbox.moc"
