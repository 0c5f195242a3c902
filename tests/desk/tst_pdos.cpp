/*
 * Checks the DOS-folder side of the exam desk. This covers ClsPdos::SetPath, which asks for the
 * Turbo C folder and writes the nine-line C:\vomp\pdos.bat, and the login and menu routines that
 * build or repair C:\vomp. It also covers the DOSBox configuration text, its file, and openDosBox
 * with its terminal fallback. TestEnv maps Windows paths onto host folders and supplies scripted
 * dialogs, which hand out queued inputs and answers in order and record each box shown. Waits go
 * through setWaitFunction into a list, and shell scripts placed first on PATH record how DOSBox or
 * a terminal would have been started.
 */
#include "Checks.h"
#include "TestEnv.h"

#include "desk/ClsPdos.h"
#include "desk/DosBoxLaunch.h"
#include "desk/PdosFolder.h"
#include "platform/Dialogs.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using zelt::platform::Dialogs;

namespace
{

// Marks an input box that the scripted user cancels.
const QString kCancel = QStringLiteral("<cancel>");

// The input box text is built from kPrompt, the host folder behind C: and kWithoutTurboC;
// verifyShownTexts treats every box that is not an input box as the kWarning message.
const QString kPrompt = QStringLiteral("请输入Tc完整路径!\n如C:\\TC");
const QString kWarning = QStringLiteral("在该文件夹下未找到Tc.exe,请重新输入Tc所在路径");
const QString kWithoutTurboC =
    QStringLiteral("没有 Turbo C 也可以考试：按“取消”，用内置的代码编辑器（F2）编辑、编译和运行程序。");

// The expected pdos.bat is nine CRLF lines in which only the fourth, the PATH line, depends on the
// Turbo C folder. The folder is taken as raw bytes so each test picks its encoding: Latin-1 for
// plain paths, GBK for Chinese ones.
QByteArray batchBytes(const QByteArray &folder)
{
    return QByteArray("@echo off\r\n"
                      "C:\\vomp\\PDUMMY.COM\r\n"
                      "@start /B C:\\vomp\\CONSX.EXE\r\n"
                      "PATH %PATH%;") +
           folder +
           QByteArray("\r\n"
                      "C:\r\n"
                      "CD C:\\WEXAM\\24010001\r\n"
                      "Command\r\n"
                      "exit\r\n"
                      "echo on\r\n");
}

// kCancel queues an empty optional, which the scripted input box reports as a cancelled box; any
// other string, the empty one included, counts as typed text.
void queueInputs(zelt::platform::ScriptedDialogs &d, const QStringList &answers)
{
    for (const QString &a : answers) {
        d.queueInput(a == kCancel ? std::nullopt : std::optional<QString>(a));
    }
}

// Counts the recorded boxes of one kind, input or message, whatever their order.
int countShown(const zelt::platform::ScriptedDialogs &d, const QString &kind)
{
    int n = 0;
    for (const auto &s : d.shown) {
        n += s.kind == kind ? 1 : 0;
    }
    return n;
}

// Every box SetPath shows must carry its exact texts.
void verifyShownTexts(const zelt::platform::ScriptedDialogs &d)
{
    for (const auto &s : d.shown) {
        if (s.kind == QLatin1String("input")) {
            QCOMPARE(s.text, kPrompt + QStringLiteral("\n（C: 本机文件夹：") + TestEnv::host(QStringLiteral("C:\\")) +
                                 QStringLiteral("）\n") + kWithoutTurboC);
            QCOMPARE(s.caption, QStringLiteral("Path设置"));
            QCOMPARE(s.defaultText, QStringLiteral("C:\\TC"));
        } else {
            QCOMPARE(s.text, kWarning);
            QCOMPARE(s.caption, QStringLiteral("提示"));
            QCOMPARE(s.buttons, zelt::platform::Dialogs::Buttons::RetryCancel);
            QCOMPARE(s.icon, zelt::platform::Dialogs::Icon::Information);
        }
    }
}

// The installation's programs, with contents that tell their source apart.
void installPrograms(const TestEnv &env)
{
    // Each source copy has its own content. The login path copies from Resource/pdos (res-*), a
    // repair of PDUMMY.COM uses RePDUMMY.COM, and the menu path copies from the application folder
    // (app-*), so a test can tell which copy landed in C:\vomp.
    const QString app = env.appDir();
    TestEnv::writeFile(app + QStringLiteral("/Resource/pdos/CONSX.EXE"), "res-consx");
    TestEnv::writeFile(app + QStringLiteral("/Resource/pdos/PDUMMY.COM"), "res-pdummy");
    TestEnv::writeFile(app + QStringLiteral("/Resource/pdos/RePDUMMY.COM"), "res-repdummy");
    TestEnv::writeFile(app + QStringLiteral("/CONSX.EXE"), "app-consx");
    TestEnv::writeFile(app + QStringLiteral("/PDUMMY.COM"), "app-pdummy");
}

QByteArray vompFile(const QString &name)
{
    return TestEnv::readFile(QStringLiteral("C:\\vomp\\") + name);
}

bool hostExists(const QString &windowsPath)
{
    return QFileInfo::exists(TestEnv::host(windowsPath));
}

// A stand-in program that writes its arguments, SDL_AUDIODRIVER and working folder to out, one per line.
void writeRecorder(const QString &path, const QString &out)
{
    // The script writes one line per argument, then the SDL_AUDIODRIVER line, then the working
    // folder from pwd. Started with -conf and a path it writes four lines; with no arguments it
    // writes exactly two.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf 'SDL_AUDIODRIVER=%s\\n' "
            "\"$SDL_AUDIODRIVER\"; pwd; } > '" +
            QFile::encodeName(out) + "'\n");
    f.close();
    // Owner execute permission is enough for the test run to start the script from PATH.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList recorded(const QString &out)
{
    QFile f(out);
    // A missing file yields an empty list, so QTRY_COMPARE can poll until the started process has
    // written its output.
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestPdos : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void setPath_data();
    void setPath();
    void batchFileBytes();
    void batchFileGbk();
    void batchKeepsNineLines();
    void batchWithoutFolder();

    void loginFirstRun();
    void loginFirstRunStepsContinue_data();
    void loginFirstRunStepsContinue();
    void loginRepair_data();
    void loginRepair();

    void menuRebuilds_data();
    void menuRebuilds();
    void menuRemovalFailed_data();
    void menuRemovalFailed();

    void dosBoxConfigContent();
    void dosBoxConfigRefused_data();
    void dosBoxConfigRefused();
    void dosBoxConfigLengthLimit();
    void writeDosBoxConfigFile();
    void openDosBoxStartsDosBox();
    void openDosBoxMountsEveryDrive();
    void openDosBoxFallsBackToTerminal_data();
    void openDosBoxFallsBackToTerminal();
};

void TestPdos::setPath_data()
{
    QTest::addColumn<QStringList>("answers"); // input box answers in order (kCancel cancels)
    QTest::addColumn<QString>("turboC");      // Windows path of a tc.exe to create, or empty
    QTest::addColumn<int>("warningAnswer");   // answer to the warning, when one is expected
    QTest::addColumn<QString>("folder");      // the Turbo C folder written into line 4
    QTest::addColumn<int>("warnings");

    const int retry = int(zelt::platform::Dialogs::Answer::Retry);
    const int cancel = int(zelt::platform::Dialogs::Answer::Cancel);

    QTest::newRow("program name removed, found")
        << QStringList{"C:\\TC\\TC.EXE"} << "C:\\TC\\TC.EXE" << cancel << "C:\\TC" << 0;
    QTest::newRow("program name removed, not found") << QStringList{"C:\\TC\\TC.EXE"} << "" << cancel << "C:\\TC" << 1;
    QTest::newRow("trailing backslash kept, double backslash looked up")
        << QStringList{"C:\\TC\\"} << "C:\\TC\\tc.exe" << cancel << "C:\\TC\\" << 0;
    QTest::newRow("removal ignores case")
        << QStringList{"D:\\tc\\Tc.Exe"} << "D:\\TC\\TC.EXE" << cancel << "D:\\tc" << 0;
    QTest::newRow("every occurrence removed, one backslash")
        << QStringList{"C:\\tc.exeTC\\\\tC.eXe"} << "C:\\TC\\tc.exe" << cancel << "C:\\TC\\" << 0;
    QTest::newRow("folder without program name, other case")
        << QStringList{"C:\\tc"} << "C:\\TC\\TC.EXE" << cancel << "C:\\tc" << 0;
    // Blanks are not trimmed: C:\TC followed by a blank is looked up as typed and misses the
    // tc.exe in C:\TC.
    QTest::newRow("blanks kept as typed") << QStringList{"C:\\TC "} << "C:\\TC\\tc.exe" << cancel << "C:\\TC " << 1;
    QTest::newRow("folder without drive lies on C") << QStringList{"\\TC"} << "C:\\TC\\tc.exe" << cancel << "\\TC" << 0;
    QTest::newRow("found in another folder only")
        << QStringList{"C:\\TC2"} << "C:\\TC\\tc.exe" << cancel << "C:\\TC2" << 1;
    QTest::newRow("retry takes the second answer as typed")
        << QStringList{"C:\\NOPE", " E:\\ALSO\\tc.exe\\ "} << "" << retry << " E:\\ALSO\\tc.exe\\ " << 1;
    QTest::newRow("retry with a right folder")
        << QStringList{"C:\\NOPE", "C:\\TC"} << "C:\\TC\\tc.exe" << retry << "C:\\TC" << 1;
    QTest::newRow("retry cancelled") << QStringList{"C:\\NOPE", kCancel} << "" << retry << "" << 1;
    // Cancelling the warning keeps the first answer with tc.exe removed, and the second queued
    // input is never read.
    QTest::newRow("warning cancelled") << QStringList{"C:\\NOPE\\tc.exe", "C:\\UNUSED"} << "" << cancel << "C:\\NOPE"
                                       << 1;
    // Without Turbo C: cancelled or left empty, no warning.
    QTest::newRow("input cancelled") << QStringList{kCancel} << "" << cancel << "" << 0;
    QTest::newRow("input cancelled, tc.exe at the drive root")
        << QStringList{kCancel} << "C:\\tc.exe" << cancel << "" << 0;
    QTest::newRow("input left empty") << QStringList{""} << "" << cancel << "" << 0;
}

void TestPdos::setPath()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, turboC);
    QFETCH(int, warningAnswer);
    QFETCH(QString, folder);
    QFETCH(int, warnings);

    TestEnv env;
    // C:\vomp must exist for SetPath to write pdos.bat; batchWithoutFolder shows that nothing is
    // written without it.
    QDir().mkpath(TestEnv::host(QStringLiteral("C:\\vomp")));
    if (!turboC.isEmpty()) {
        TestEnv::writeFile(turboC, "tc");
    }
    queueInputs(env.dialogs(), answers);
    // The warning answer is queued in every row; rows without a warning leave it unused.
    env.dialogs().queueAnswer(zelt::platform::Dialogs::Answer(warningAnswer));

    zelt::desk::ClsPdos pdos;
    pdos.SetPath(env.dialogs());

    QCOMPARE(countShown(env.dialogs(), QStringLiteral("message")), warnings);
    // A second input box appears only when the single warning was answered with Retry.
    const bool retried = warnings == 1 && warningAnswer == int(zelt::platform::Dialogs::Answer::Retry);
    QCOMPARE(countShown(env.dialogs(), QStringLiteral("input")), retried ? 2 : 1);
    verifyShownTexts(env.dialogs());
    QCOMPARE(pdos.batchLines().value(3), QStringLiteral("PATH %PATH%;") + folder);
    // All folders in these rows are ASCII, so Latin-1 gives the bytes written.
    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), batchBytes(folder.toLatin1()));
}

void TestPdos::batchFileBytes()
{
    TestEnv env;
    QDir().mkpath(TestEnv::host(QStringLiteral("C:\\vomp")));
    // An earlier, longer file is replaced completely.
    TestEnv::writeFile(QStringLiteral("C:\\vomp\\pdos.bat"), QByteArray(2000, 'x'));
    TestEnv::writeFile(QStringLiteral("C:\\TC\\TC.EXE"), "tc");
    env.dialogs().queueInput(QStringLiteral("C:\\TC\\TC.EXE"));

    zelt::desk::ClsPdos pdos;
    // The folder given to setKSFilePath does not reach the batch file: its CD line still names
    // C:\WEXAM\24010001.
    pdos.setKSFilePath(QStringLiteral("D:\\ELSEWHERE"));
    pdos.SetPath(env.dialogs());

    const QByteArray expected("@echo off\r\nC:\\vomp\\PDUMMY.COM\r\n@start /B C:\\vomp\\CONSX.EXE\r\n"
                              "PATH %PATH%;C:\\TC\r\nC:\r\nCD C:\\WEXAM\\24010001\r\nCommand\r\nexit\r\necho on\r\n");
    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), expected);
    // batchText holds the same nine lines as text.
    QCOMPARE(pdos.batchText(), QString::fromLatin1(expected));
    QCOMPARE(countShown(env.dialogs(), QStringLiteral("message")), 0);
}

void TestPdos::batchFileGbk()
{
    TestEnv env;
    QDir().mkpath(TestEnv::host(QStringLiteral("C:\\vomp")));
    const QString folder = QStringLiteral("C:\\软件\\TC");
    TestEnv::writeFile(folder + QStringLiteral("\\TC.EXE"), "tc");
    env.dialogs().queueInput(folder);

    zelt::desk::ClsPdos pdos;
    pdos.SetPath(env.dialogs());

    QCOMPARE(countShown(env.dialogs(), QStringLiteral("message")), 0);
    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), batchBytes(zelt::platform::gbk::encode(folder)));
}

void TestPdos::batchKeepsNineLines()
{
    TestEnv env;
    QDir().mkpath(TestEnv::host(QStringLiteral("C:\\vomp")));
    env.dialogs().queueInput(QStringLiteral("C:\\TC\r\nDEL C:\\*.*"));
    env.dialogs().queueAnswer(zelt::platform::Dialogs::Answer::Cancel);

    zelt::desk::ClsPdos pdos;
    pdos.SetPath(env.dialogs());

    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), batchBytes("C:\\TCDEL C:\\*.*"));
}

void TestPdos::batchWithoutFolder()
{
    TestEnv env;
    env.dialogs().queueInput(QStringLiteral("C:\\TC"));
    env.dialogs().queueAnswer(zelt::platform::Dialogs::Answer::Cancel);

    zelt::desk::ClsPdos pdos;
    pdos.SetPath(env.dialogs());

    // Without C:\vomp, SetPath creates no file, yet batchText still holds the lines it would have
    // written.
    QVERIFY(!hostExists(QStringLiteral("C:\\vomp\\pdos.bat")));
    QCOMPARE(pdos.batchText(), QString::fromLatin1(batchBytes("C:\\TC")));
}

void TestPdos::loginFirstRun()
{
    TestEnv env;
    installPrograms(env);
    TestEnv::writeFile(QStringLiteral("C:\\TC\\TC.EXE"), "tc");
    env.dialogs().queueInput(QStringLiteral("C:\\TC"));
    QList<int> waits;
    zelt::platform::setWaitFunction([&](int ms) { waits.append(ms); });

    // With no C:\vomp yet, the login routine makes the folder and copies CONSX.EXE and PDUMMY.COM
    // from Resource/pdos. It asks for the Turbo C folder once and waits 1000 ms once, and exactly
    // these three files end up in the folder.
    zelt::desk::prepareDosFolderAtLogin(env.dialogs());

    QVERIFY(QFileInfo(TestEnv::host(QStringLiteral("C:\\vomp"))).isDir());
    QCOMPARE(vompFile(QStringLiteral("CONSX.EXE")), QByteArray("res-consx"));
    QCOMPARE(vompFile(QStringLiteral("PDUMMY.COM")), QByteArray("res-pdummy"));
    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), batchBytes("C:\\TC"));
    QCOMPARE(countShown(env.dialogs(), QStringLiteral("input")), 1);
    QCOMPARE(countShown(env.dialogs(), QStringLiteral("message")), 0);
    QCOMPARE(waits, QList<int>{1000});
    QCOMPARE(QDir(TestEnv::host(QStringLiteral("C:\\vomp"))).entryList(QDir::Files).size(), 3);
}

void TestPdos::loginFirstRunStepsContinue_data()
{
    QTest::addColumn<bool>("installed");   // the installation holds its programs
    QTest::addColumn<bool>("fileInPlace"); // a file named C:\vomp stands where the folder belongs
    QTest::newRow("programs missing") << false << false;
    QTest::newRow("file in the folder's place") << true << true;
}

void TestPdos::loginFirstRunStepsContinue()
{
    QFETCH(bool, installed);
    QFETCH(bool, fileInPlace);

    TestEnv env;
    if (installed) {
        installPrograms(env);
    }
    if (fileInPlace) {
        // A plain file at C:\vomp keeps the folder from being made, and it is left with its
        // content.
        TestEnv::writeFile(QStringLiteral("C:\\vomp"), "not a folder");
    }
    env.dialogs().queueInput(QStringLiteral("C:\\TC"));
    env.dialogs().queueAnswer(zelt::platform::Dialogs::Answer::Cancel);

    zelt::desk::prepareDosFolderAtLogin(env.dialogs());

    // Every step after a failed one still ran: the Turbo C folder was asked for.
    QCOMPARE(countShown(env.dialogs(), QStringLiteral("input")), 1);
    if (fileInPlace) {
        QCOMPARE(TestEnv::readFile(QStringLiteral("C:\\vomp")), QByteArray("not a folder"));
    } else {
        // When the installation programs are missing, nothing is copied, but the folder and the
        // batch file are still made.
        QVERIFY(!hostExists(QStringLiteral("C:\\vomp\\CONSX.EXE")));
        QVERIFY(!hostExists(QStringLiteral("C:\\vomp\\PDUMMY.COM")));
        QCOMPARE(vompFile(QStringLiteral("pdos.bat")), batchBytes("C:\\TC"));
    }
}

void TestPdos::loginRepair_data()
{
    QTest::addColumn<QString>("present"); // files in C:\vomp before: b = pdos.bat, c = CONSX.EXE, p = PDUMMY.COM
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("consx");
    QTest::addColumn<QByteArray>("pdummy");

    // With pdos.bat present, nobody is asked and the old batch stays. A missing CONSX.EXE comes
    // from Resource/pdos and a missing PDUMMY.COM from RePDUMMY.COM, while files already there
    // keep their old content.
    QTest::newRow("complete") << "bcp" << false << QByteArray("old") << QByteArray("old");
    QTest::newRow("only PDUMMY.COM missing: repair copy")
        << "bc" << false << QByteArray("old") << QByteArray("res-repdummy");
    QTest::newRow("only CONSX.EXE missing") << "bp" << false << QByteArray("res-consx") << QByteArray("old");
    QTest::newRow("batch missing: asked again") << "cp" << true << QByteArray("old") << QByteArray("old");
    QTest::newRow("empty folder") << "" << true << QByteArray("res-consx") << QByteArray("res-repdummy");
}

void TestPdos::loginRepair()
{
    QFETCH(QString, present);
    QFETCH(bool, asked);
    QFETCH(QByteArray, consx);
    QFETCH(QByteArray, pdummy);

    TestEnv env;
    installPrograms(env);
    QDir().mkpath(TestEnv::host(QStringLiteral("C:\\vomp")));
    const QByteArray oldBatch("old batch\r\n");
    if (present.contains(QLatin1Char('b'))) {
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\pdos.bat"), oldBatch);
    }
    if (present.contains(QLatin1Char('c'))) {
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\CONSX.EXE"), "old");
    }
    if (present.contains(QLatin1Char('p'))) {
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDUMMY.COM"), "old");
    }
    TestEnv::writeFile(QStringLiteral("C:\\TC\\TC.EXE"), "tc");
    env.dialogs().queueInput(QStringLiteral("C:\\TC"));
    QList<int> waits;
    zelt::platform::setWaitFunction([&](int ms) { waits.append(ms); });

    zelt::desk::prepareDosFolderAtLogin(env.dialogs());

    QCOMPARE(countShown(env.dialogs(), QStringLiteral("input")), asked ? 1 : 0);
    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), asked ? batchBytes("C:\\TC") : oldBatch);
    QCOMPARE(vompFile(QStringLiteral("CONSX.EXE")), consx);
    QCOMPARE(vompFile(QStringLiteral("PDUMMY.COM")), pdummy);
    // When C:\vomp already exists, no wait is made.
    QVERIFY(waits.isEmpty());
}

void TestPdos::menuRebuilds_data()
{
    QTest::addColumn<bool>("oldFolder");
    QTest::newRow("old folder with content") << true;
    QTest::newRow("no old folder") << false;
}

void TestPdos::menuRebuilds()
{
    QFETCH(bool, oldFolder);

    TestEnv env;
    installPrograms(env);
    if (oldFolder) {
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\pdos.bat"), "old batch\r\n");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\CONSX.EXE"), "old");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\PDUMMY.COM"), "old");
        TestEnv::writeFile(QStringLiteral("C:\\vomp\\sub\\junk.txt"), "junk");
    }
    TestEnv::writeFile(QStringLiteral("D:\\TURBOC\\TC.EXE"), "tc");
    env.dialogs().queueInput(QStringLiteral("D:\\TURBOC\\tc.exe"));
    QList<int> waits;
    zelt::platform::setWaitFunction([&](int ms) { waits.append(ms); });

    // From the menu, the old folder is removed with its subfolders and rebuilt from the
    // application folder's copies. The Turbo C folder is always asked for, and the waits are 300,
    // 300 and 1000 ms.
    zelt::desk::prepareDosFolderFromMenu(env.dialogs());

    QCOMPARE(countShown(env.dialogs(), QStringLiteral("input")), 1);
    QCOMPARE(countShown(env.dialogs(), QStringLiteral("message")), 0);
    QCOMPARE(vompFile(QStringLiteral("CONSX.EXE")), QByteArray("app-consx"));
    QCOMPARE(vompFile(QStringLiteral("PDUMMY.COM")), QByteArray("app-pdummy"));
    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), batchBytes("D:\\TURBOC"));
    QStringList left =
        QDir(TestEnv::host(QStringLiteral("C:\\vomp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    // Only the three rebuilt files remain; sub\junk.txt went with the old folder.
    QCOMPARE(left, (QStringList{"CONSX.EXE", "PDUMMY.COM", "pdos.bat"}));
    QCOMPARE(waits, (QList<int>{300, 300, 1000}));
}

void TestPdos::menuRemovalFailed_data()
{
    QTest::addColumn<bool>("batch");
    QTest::addColumn<bool>("pdummyKept");
    QTest::newRow("batch kept: not asked") << true << true;
    QTest::newRow("batch missing: asked") << false << true;
    QTest::newRow("PDUMMY.COM missing: from the application folder") << true << false;
}

void TestPdos::menuRemovalFailed()
{
    QFETCH(bool, batch);
    QFETCH(bool, pdummyKept);

    // A symbolic link in the folder's place is never removed, so the folder survives the removal.
    TestEnv env;
    installPrograms(env);
    QDir().mkpath(TestEnv::host(QStringLiteral("C:\\kept")));
    // C:\vomp is a link to C:\kept, so files written under C:\kept show up in C:\vomp.
    QVERIFY(QFile::link(TestEnv::host(QStringLiteral("C:\\kept")), TestEnv::host(QStringLiteral("C:\\vomp"))));
    const QByteArray oldBatch("old batch\r\n");
    if (batch) {
        TestEnv::writeFile(QStringLiteral("C:\\kept\\pdos.bat"), oldBatch);
    }
    if (pdummyKept) {
        TestEnv::writeFile(QStringLiteral("C:\\kept\\PDUMMY.COM"), "old");
    }
    TestEnv::writeFile(QStringLiteral("C:\\TC\\TC.EXE"), "tc");
    env.dialogs().queueInput(QStringLiteral("C:\\TC"));
    QList<int> waits;
    zelt::platform::setWaitFunction([&](int ms) { waits.append(ms); });

    zelt::desk::prepareDosFolderFromMenu(env.dialogs());

    // Since the folder survived, only missing pieces are supplied: an existing pdos.bat means no
    // question is asked. CONSX.EXE and a missing PDUMMY.COM come from the application folder, not
    // from RePDUMMY.COM.
    QCOMPARE(countShown(env.dialogs(), QStringLiteral("input")), batch ? 0 : 1);
    QCOMPARE(vompFile(QStringLiteral("pdos.bat")), batch ? oldBatch : batchBytes("C:\\TC"));
    QCOMPARE(vompFile(QStringLiteral("CONSX.EXE")), QByteArray("app-consx"));
    QCOMPARE(vompFile(QStringLiteral("PDUMMY.COM")), pdummyKept ? QByteArray("old") : QByteArray("app-pdummy"));
    // Only the two 300 ms waits happen here; there is no 1000 ms wait, even when the Turbo C
    // folder is asked for.
    QCOMPARE(waits, (QList<int>{300, 300}));
}

void TestPdos::dosBoxConfigContent()
{
    const QByteArray plain =
        zelt::desk::dosBoxConfig({{QLatin1Char('C'), QStringLiteral("/home/u/.local/share/zelt/drive_c")}});
    QCOMPARE(
        plain,
        QByteArray(
            "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[midi]\nmpu401=none\nmididevice=none\n"
            "[autoexec]\nmount c \"/home/u/.local/share/zelt/drive_c\"\nc:\nPATH Z:\\;C:\\vomp\nC:\\vomp\\pdos.bat\n"));

    // Every drive is mounted as its letter, and the batch file runs on C:.
    const QByteArray two = zelt::desk::dosBoxConfig(
        {{QLatin1Char('C'), QStringLiteral("/z/drive_c")}, {QLatin1Char('D'), QStringLiteral("/z/drive_d")}});
    QVERIFY2(
        two.endsWith(
            "[autoexec]\nmount c \"/z/drive_c\"\nmount d \"/z/drive_d\"\nc:\nPATH Z:\\;C:\\vomp\nC:\\vomp\\pdos.bat\n"),
        two.constData());

    // Blanks, shell characters and Chinese stay inside the quotes, as UTF-8 file-system bytes.
    const QString odd = QStringLiteral("/tmp/考生 a;b&c'd>e|f<g/drive_c");
    const QByteArray quoted = zelt::desk::dosBoxConfig({{QLatin1Char('C'), odd}});
    const QList<QByteArray> lines = quoted.split('\n');
    // Twelve lines each end in a line feed, so splitting gives 13 parts with an empty last one;
    // part 7 is [autoexec] and part 8 the mount line.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(8), QByteArray("mount c \"") + odd.toUtf8() + '"');
}

void TestPdos::dosBoxConfigRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QChar>("letter");
    // Each row holds something the configuration refuses. These are characters that could end the
    // quoted mount path or its line, a percent sign, a path that is empty or not absolute, a drive
    // that is not a letter, or a set with no drive C.
    QTest::newRow("double quote") << "/tmp/a\"\nc:\nrmdir/drive_c" << QChar('C');
    QTest::newRow("line feed") << "/tmp/a\nmount d /\n/drive_c" << QChar('C');
    QTest::newRow("carriage return") << "/tmp/a\rb/drive_c" << QChar('C');
    QTest::newRow("tab") << "/tmp/a\tb/drive_c" << QChar('C');
    QTest::newRow("percent") << "/tmp/%PATH%/drive_c" << QChar('C');
    QTest::newRow("relative") << "drive_c" << QChar('C');
    QTest::newRow("empty") << "" << QChar('C');
    QTest::newRow("not a letter") << "/tmp/drive_c" << QChar('1');
    QTest::newRow("no drive C") << "/tmp/drive_d" << QChar('D');
}

void TestPdos::dosBoxConfigRefused()
{
    QFETCH(QString, folder);
    QFETCH(QChar, letter);
    QVERIFY_THROWS_EXCEPTION(zelt::platform::Failure, zelt::desk::dosBoxConfig({{letter, folder}}));
    if (letter == QLatin1Char('D')) {
        return; // beside a drive C it is fine
    }
    // One refused drive refuses the whole configuration.
    QVERIFY_THROWS_EXCEPTION(
        zelt::platform::Failure,
        zelt::desk::dosBoxConfig({{QLatin1Char('C'), QStringLiteral("/ok/drive_c")}, {letter, folder}}));
}

void TestPdos::dosBoxConfigLengthLimit()
{
    const QString base = QStringLiteral("/tmp/");
    const auto config = [](const QString &folder) { return zelt::desk::dosBoxConfig({{QLatin1Char('C'), folder}}); };
    // The limit is 200: /tmp/ plus 195 x characters passes, plus 196 is refused.
    QVERIFY_THROWS_NO_EXCEPTION(config(base + QString(200 - base.size(), QLatin1Char('x'))));
    // Sixty-six of the three-byte characters after /tmp/ make only 71 characters but 5 + 198 = 203
    // bytes, over the limit.
    QVERIFY_THROWS_EXCEPTION(zelt::platform::Failure, config(base + QString(201 - base.size(), QLatin1Char('x'))));
    // The limit counts bytes: each of these characters takes three.
    QVERIFY_THROWS_EXCEPTION(zelt::platform::Failure, config(base + QString(66, QChar(0x8003))));
}

void TestPdos::writeDosBoxConfigFile()
{
    QTemporaryDir dir;
    // The cache/zelt folders do not exist in the fresh temporary folder, so the write has to
    // create them.
    const QString conf = dir.path() + QStringLiteral("/cache/zelt/dosbox.conf");
    const QList<zelt::desk::DosDrive> x{{QLatin1Char('C'), QStringLiteral("/x/drive_c")}};
    const QList<zelt::desk::DosDrive> y{{QLatin1Char('C'), QStringLiteral("/y/drive_c")}};
    VERIFY_SUCCEEDS(zelt::desk::writeDosBoxConfig(conf, x));
    QFile f(conf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), zelt::desk::dosBoxConfig(x));
    f.close();

    // A second write replaces the earlier content.
    VERIFY_SUCCEEDS(zelt::desk::writeDosBoxConfig(conf, y));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), zelt::desk::dosBoxConfig(y));
    f.close();

    // A refused folder leaves the earlier file alone.
    QVERIFY_THROWS_EXCEPTION(zelt::platform::Failure,
                             zelt::desk::writeDosBoxConfig(conf, {{QLatin1Char('C'), QStringLiteral("/z\"/drive_c")}}));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), zelt::desk::dosBoxConfig(y));
}

void TestPdos::openDosBoxStartsDosBox()
{
    TestEnv env;
    const QString bin = env.root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString out = env.root() + QStringLiteral("/dosbox-run.txt");
    writeRecorder(bin + QStringLiteral("/dosbox"), out);
    writeRecorder(bin + QStringLiteral("/x-terminal-emulator"), env.root() + QStringLiteral("/terminal-run.txt"));
    // PATH holds only the recorder folder, and XDG_CACHE_HOME puts the configuration under the
    // test root. SDL_AUDIODRIVER is set to alsa so the run can show that DOSBox gets dummy
    // instead.
    EnvGuard path("PATH", QFile::encodeName(bin));
    EnvGuard cache("XDG_CACHE_HOME", QFile::encodeName(env.root() + QStringLiteral("/cache")));
    EnvGuard audio("SDL_AUDIODRIVER", "alsa");

    QVERIFY(zelt::desk::openDosBox());

    // The four lines are -conf, the configuration path, the audio driver and the working folder,
    // which must be the configuration's own folder.
    QTRY_COMPARE(recorded(out).size(), 4);
    const QString conf = zelt::desk::dosBoxConfigPath();
    QVERIFY(conf.startsWith(env.root() + QStringLiteral("/cache/")));
    const QStringList run = recorded(out);
    QCOMPARE(run.mid(0, 3), (QStringList{"-conf", conf, "SDL_AUDIODRIVER=dummy"}));
    QCOMPARE(QFileInfo(run.at(3)).canonicalFilePath(), QFileInfo(conf).canonicalPath());
    QFile f(conf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), zelt::desk::dosBoxConfig({{QLatin1Char('C'), env.drives() + QStringLiteral("/drive_c")}}));
    // DOSBox started, so the terminal was not tried.
    QVERIFY(!QFileInfo::exists(env.root() + QStringLiteral("/terminal-run.txt")));
}

// Turbo C on another drive (D:\\TC) is reachable inside the DOS box: every existing drive folder is mounted.
void TestPdos::openDosBoxMountsEveryDrive()
{
    TestEnv env;
    const QString bin = env.root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString out = env.root() + QStringLiteral("/dosbox-run.txt");
    writeRecorder(bin + QStringLiteral("/dosbox"), out);
    EnvGuard path("PATH", QFile::encodeName(bin));
    EnvGuard cache("XDG_CACHE_HOME", QFile::encodeName(env.root() + QStringLiteral("/cache")));
    TestEnv::writeFile(QStringLiteral("D:\\TC\\TC.EXE"), "tc");
    // drive_c does not exist before the call, and drive D exists only because TC.EXE was written
    // there.
    QVERIFY(!QFileInfo::exists(env.drives() + QStringLiteral("/drive_c")));

    QVERIFY(zelt::desk::openDosBox());

    QTRY_COMPARE(recorded(out).size(), 4);
    QFile f(zelt::desk::dosBoxConfigPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray conf = f.readAll();
    const QByteArray mounts = "mount c \"" + QFile::encodeName(env.drives()) + "/drive_c\"\nmount d \"" +
                              QFile::encodeName(env.drives()) + "/drive_d\"\nc:\n";
    QVERIFY2(conf.contains(mounts), conf.constData());
    // Drive C, where the batch file lives, is there to be mounted.
    QVERIFY(QFileInfo(env.drives() + QStringLiteral("/drive_c")).isDir());
}

void TestPdos::openDosBoxFallsBackToTerminal_data()
{
    QTest::addColumn<QStringList>("programs"); // stand-ins on the search path
    QTest::addColumn<bool>("examineeFolder");  // C:\WEXAM\24010001 exists
    QTest::addColumn<bool>("refusedDrive");    // the drive root cannot go into a DOSBox configuration
    QTest::addColumn<QString>("started");      // the stand-in that ran, empty for none
    QTest::addColumn<QString>("workFolder");   // Windows path of the folder it ran in

    // x-terminal-emulator is preferred over xterm. The terminal runs in the examinee folder when
    // it exists, otherwise at the root of C:.
    QTest::newRow("terminal in the examinee folder")
        << QStringList{"x-terminal-emulator", "xterm"} << true << false << "x-terminal-emulator"
        << "C:\\WEXAM\\24010001";
    QTest::newRow("xterm when there is no terminal emulator") << QStringList{"xterm"} << true << false << "xterm"
                                                              << "C:\\WEXAM\\24010001";
    QTest::newRow("drive C without examinee folder") << QStringList{"xterm"} << false << false << "xterm"
                                                     << "C:\\";
    // DOSBox is on PATH, but a drive folder under a path containing % makes the configuration
    // refused, so xterm starts instead.
    QTest::newRow("DOSBox refused by its configuration") << QStringList{"dosbox", "xterm"} << true << true << "xterm"
                                                         << "C:\\WEXAM\\24010001";
    // With nothing on PATH, openDosBox returns false.
    QTest::newRow("nothing to start") << QStringList{} << true << false << ""
                                      << "";
}

void TestPdos::openDosBoxFallsBackToTerminal()
{
    QFETCH(QStringList, programs);
    QFETCH(bool, examineeFolder);
    QFETCH(bool, refusedDrive);
    QFETCH(QString, started);
    QFETCH(QString, workFolder);

    TestEnv env;
    std::optional<EnvGuard> drives;
    if (refusedDrive) {
        // ZELT_DRIVES moves the drive folders under a path containing a percent sign, which
        // dosBoxConfig refuses.
        drives.emplace("ZELT_DRIVES", QFile::encodeName(env.root() + QStringLiteral("/100%/drives")));
    }
    const QString bin = env.root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    for (const QString &p : std::as_const(programs)) {
        writeRecorder(bin + QLatin1Char('/') + p, env.root() + QStringLiteral("/run-") + p + QStringLiteral(".txt"));
    }
    if (examineeFolder) {
        QDir().mkpath(TestEnv::host(QStringLiteral("C:\\WEXAM\\24010001")));
    }
    EnvGuard path("PATH", QFile::encodeName(bin));
    EnvGuard cache("XDG_CACHE_HOME", QFile::encodeName(env.root() + QStringLiteral("/cache")));

    QCOMPARE(zelt::desk::openDosBox(), !started.isEmpty());

    if (!started.isEmpty()) {
        const QString out = env.root() + QStringLiteral("/run-") + started + QStringLiteral(".txt");
        // Two lines mean the terminal got no arguments, only the audio line and then the working
        // folder at index 1.
        QTRY_COMPARE(recorded(out).size(), 2);
        QCOMPARE(QFileInfo(recorded(out).at(1)).canonicalFilePath(),
                 QFileInfo(TestEnv::host(workFolder)).canonicalFilePath());
    }
    for (const QString &p : std::as_const(programs)) {
        if (p != started) {
            QVERIFY2(!QFileInfo::exists(env.root() + QStringLiteral("/run-") + p + QStringLiteral(".txt")),
                     qPrintable(p));
        }
    }
    // No row leaves a configuration file: without DOSBox on PATH none is written, and the refused
    // one is never written.
    QVERIFY(!QFileInfo::exists(env.root() + QStringLiteral("/cache/zelt/dosbox.conf")));
}

QTEST_GUILESS_MAIN(TestPdos)
#include "tst_pdos.moc"
