/*
 * Tests the "bank verify" command by copying the fixture set ZELT_TEST_DATA/bank_verify_set,
 * breaking it with one edit, packing it with paper::bank::packBank and reading the table the
 * command prints. Each table row holds a set number, a check name, ok or FAIL, and a detail
 * column; resultOf() and detailOf() pick these apart with regular expressions. The breakage tests
 * share one costly step: verifyAllBreakages() runs once, on whichever test needs it first, packs
 * every breakage as its own set into banks of ten, and keeps one CliRun per bank. Each test
 * function and data row gets a fresh TestEnv from init(), while the shared banks live in m_shared
 * for the life of the test object. Most tests are skipped when no cc is on PATH.
 */
#include "Checks.h"
#include "Cli.h"
#include "Require.h"
#include "TestEnv.h"

#include "paper/BankPacker.h"
#include "paper/BankSettings.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>

using namespace zelt;

namespace
{

// Every check the tool makes for one set.
const QStringList allChecks{QStringLiteral("open"),
                            QStringLiteral("index"),
                            QStringLiteral("paths"),
                            QStringLiteral("text"),
                            QStringLiteral("placeholders"),
                            QStringLiteral("blank marks"),
                            QStringLiteral("blank answer"),
                            QStringLiteral("blank markers"),
                            QStringLiteral("blank hand-out"),
                            QStringLiteral("modi marks"),
                            QStringLiteral("modi answer"),
                            QStringLiteral("modi markers"),
                            QStringLiteral("modi hand-out"),
                            QStringLiteral("prog marks"),
                            QStringLiteral("prog reference"),
                            QStringLiteral("prog hand-out"),
                            QStringLiteral("blank alternatives"),
                            QStringLiteral("modi alternatives"),
                            QStringLiteral("blank behaviour"),
                            QStringLiteral("modi behaviour"),
                            QStringLiteral("prog alternatives")};

// Passes 120000 as runCli's fourth argument, the same value used where runCli is called directly
// below, because a verify run compiles C programs and, with a sandbox, also runs them.
CliRun verify(const QStringList &args)
{
    return runCli(QStringList{QStringLiteral("bank"), QStringLiteral("verify")} + args, {}, {}, 120000);
}

// Matches a line that starts, after any spaces, with the set number, then the check name as
// literal text, then ok or FAIL as a whole word, and returns that word; it returns an empty string
// when there is no such row. Because whitespace must follow the number, set 1 never matches a row
// of set 10. For example, set 1 with "blank marks" turns the line "  1  blank marks  ok  ..." into
// "ok". MultilineOption makes ^ match at each line start.
QString resultOf(const QString &table, int set, const QString &check)
{
    const QRegularExpression row(
        QStringLiteral("^\\s*%1\\s+%2\\s+(ok|FAIL)\\b").arg(set).arg(QRegularExpression::escape(check)),
        QRegularExpression::MultilineOption);
    return row.match(table).captured(1);
}

// The detail column of the row of one set and check.
QString detailOf(const QString &table, int set, const QString &check)
{
    // The row match is the same as in resultOf(); the capture runs from the status to the end of
    // that line only, because .* does not cross a newline.
    const QRegularExpression row(
        QStringLiteral("^\\s*%1\\s+%2\\s+(?:ok|FAIL)\\s+(.*)$").arg(set).arg(QRegularExpression::escape(check)),
        QRegularExpression::MultilineOption);
    return row.match(table).captured(1);
}

// Copies files only, recursing into subfolders, and creates each target's parent folders first.
// QFile::copy does not overwrite an existing file, so a target tree must not already hold these
// files. QVERIFY in this void helper records the failure and returns from the helper alone.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(QFile::copy(file, target));
    }
}

// An unreadable or missing file gives empty bytes, which replaceIn() then reports because the text
// it looks for is absent.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders and truncates, so the file ends up holding exactly these bytes.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The text must be present, so a fixture that no longer holds it fails loudly instead of leaving
// the set unbroken; every occurrence is replaced.
void replaceIn(const QString &path, const QByteArray &from, const QByteArray &to)
{
    QByteArray b = readAll(path);
    QVERIFY2(b.contains(from), qPrintable(path));
    writeAll(path, b.replace(from, to));
}

} // namespace

class BankVerifyTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Both are reset by init() inside the current TestEnv: src is where the fixture is copied and
    // broken, and bankDir is the folder that receives TC001.zip.
    QString src, bankDir;
    // This folder outlives cleanup(), so the banks packed for the breakages serve every later test
    // function and data row.
    QTemporaryDir m_shared;
    // An empty map means the shared packing and verify runs have not happened yet.
    QHash<QString, std::pair<int, int>> m_broken; // breakage -> (bank index, set number)
    // Indexed by bank index: one verify run over each shared bank folder.
    QList<CliRun> m_brokenRuns;

    // Each entry edits a copy of the fixture in place, given its root folder, and is keyed by the
    // names the _data tables use. std::map keeps the entries in QString order, and
    // verifyAllBreakages() numbers sets in that order, so a new entry can move others to another
    // bank or set number; tests therefore look positions up through m_broken.
    static std::map<QString, std::function<void(const QString &)>> breakages()
    {
        return {
            {QStringLiteral("answer"),
             [](const QString &s) { replaceIn(s + "/blank/da/BLANK1.C", "s += i;", "s += 1;"); }},
            {QStringLiteral("placeholder"),
             [](const QString &s) { replaceIn(s + "/blank/da/BLANK1.C", "s += i;", "s += ___1___;"); }},
            {QStringLiteral("handout"),
             [](const QString &s) { writeAll(s + "/blank/twj/BLANK1.C", readAll(s + "/blank/da/BLANK1.C")); }},
            {QStringLiteral("marks"), [](const QString &s) { replaceIn(s + "/modi/dfd.txt", "@@@30@@@", "@@@20@@@"); }},
            {QStringLiteral("trailing"),
             [](const QString &s) { writeAll(s + "/modi/dfd.txt", readAll(s + "/modi/dfd.txt") + "###"); }},
            {QStringLiteral("reference"),
             [](const QString &s) { replaceIn(s + "/prog/da/PROG1.C", "i <= n", "i < n"); }},
            {QStringLiteral("nocompile"),
             [](const QString &s) {
                 // Appends text that is not C, so the reference program no longer compiles.
                 writeAll(s + "/prog/da/PROG1.C", readAll(s + "/prog/da/PROG1.C") + "this is no C\n");
             }},
            {QStringLiteral("progHandout"),
             [](const QString &s) { writeAll(s + "/prog/twj/PROG1.C", readAll(s + "/prog/da/PROG1.C")); }},
            {QStringLiteral("resultHandedOut"),
             [](const QString &s) {
                 // The hand-out is made uncompilable, but an OUT.DAT holding results is added and
                 // listed in the index after PROG1.C with "*", so the results file is handed out
                 // alongside the program.
                 writeAll(s + "/prog/twj/PROG1.C", readAll(s + "/prog/twj/PROG1.C") + "this is no C\n");
                 writeAll(s + "/prog/twj/OUT.DAT", "sum(10)=55\nsum(100)=5050\n");
                 replaceIn(s + "/Resource/download.ini", "twj=prog\\twj\\PROG1.C/",
                           "twj=prog\\twj\\PROG1.C*prog\\twj\\OUT.DAT/");
             }},
            {QStringLiteral("key"),
             [](const QString &s) { replaceIn(s + "/Resource/download.ini", "px=modi\\px.txt/\n", ""); }},
            {QStringLiteral("file"), [](const QString &s) { QVERIFY(QFile::remove(s + "/blank/px.txt")); }},
            {QStringLiteral("outside"),
             [](const QString &s) { replaceIn(s + "/Resource/download.ini", "px=modi\\px.txt/", "px=..\\px.txt/"); }},
            {QStringLiteral("gbk"),
             [](const QString &s) { writeAll(s + "/blank/extra.txt", "lead byte \x81 without its second byte"); }},
            {QStringLiteral("gbkUser"),
             [](const QString &s) { writeAll(s + "/prog/extra.txt", "user-defined \xfe\xfe character"); }},
            {QStringLiteral("password"), [](const QString &) {}},
            {QStringLiteral("narrowedKey"),
             [](const QString &s) {
                 // Rewrites the first field of the first blank record and compacts the key; the
                 // report must then say that correct alt.txt lines, such as "s = s + i;", no
                 // longer score.
                 replaceIn(s + "/blank/dfd.txt", "C@@@BLANK1.C@@@30@@@found@@@s += i;",
                           "2@@@BLANK1.C@@@30@@@found@@@s+=i;");
             }},
            {QStringLiteral("looseControlLine"),
             [](const QString &s) {
                 // Replaces modi/dfd.txt with a single record whose keys are written without
                 // spaces; the report must show a stray semicolon and unbalanced brackets still
                 // earning marks.
                 writeAll(s + "/modi/dfd.txt", "2@@@MODI1.C@@@30@@@found@@@for(i=1;i<=5;i++)$for(i=1;i<6;i++)@@@x");
             }},
            {QStringLiteral("looseStatement"),
             [](const QString &s) {
                 // The first key is followed by two reordered forms; the report must show that a
                 // line with a second statement still scores.
                 replaceIn(s + "/blank/dfd.txt", "C@@@BLANK1.C@@@30@@@found@@@s += i;",
                           "2@@@BLANK1.C@@@30@@@found@@@s+=i;$s=s+i;$s=i+s;");
             }},
            {QStringLiteral("unbalancedKey"),
             [](const QString &s) { replaceIn(s + "/blank/dfd.txt", "s += i;@@@", "s += i;$s += i);@@@"); }},
            {QStringLiteral("unbalancedLooseKey"),
             [](const QString &s) {
                 // The same unbalanced key as unbalancedKey, but inside the record form that
                 // narrowedKey uses, so the report says the brackets are not paired instead of
                 // saying that the key is not valid C.
                 replaceIn(s + "/blank/dfd.txt", "C@@@BLANK1.C@@@30@@@found@@@s += i;",
                           "2@@@BLANK1.C@@@30@@@found@@@s+=i;$s+=i);");
             }},
            {QStringLiteral("wrongAccepted"),
             [](const QString &s) {
                 replaceIn(s + "/modi/alt.txt", "- for (i = 1; i < 5; i++)", "- for (i = 1; i < 6; i++)");
             }},
            {QStringLiteral("noAlternatives"), [](const QString &s) { QVERIFY(QFile::remove(s + "/modi/alt.txt")); }},
            {QStringLiteral("pointWithoutWrongLines"),
             [](const QString &s) { writeAll(s + "/blank/alt.txt", "point 1\n+ s += i;\n"); }},
            {QStringLiteral("altNotUnderstood"),
             [](const QString &s) { writeAll(s + "/blank/alt.txt", readAll(s + "/blank/alt.txt") + "+s += i;\n"); }},
            {QStringLiteral("wrongProgramFull"),
             [](const QString &s) { writeAll(s + "/prog/alt/WRONG1.C", readAll(s + "/prog/da/PROG1.C")); }},
            {QStringLiteral("keyWithoutSemicolon"),
             [](const QString &s) { replaceIn(s + "/blank/dfd.txt", "s += i;@@@", "s += i;$s += i@@@"); }},
            {QStringLiteral("keyBehavesOtherwise"),
             [](const QString &s) { replaceIn(s + "/blank/dfd.txt", "s += i;@@@", "s += i;$s += 2 * i;@@@"); }},
            {QStringLiteral("alternativeBehavesOtherwise"),
             [](const QString &s) {
                 // Rewrites the record into the compact-key form and appends a "+" alternative
                 // that ends in a comma, so it is accepted as correct yet behaves differently once
                 // placed in the reference.
                 replaceIn(s + "/modi/dfd.txt", "C@@@MODI1.C@@@30@@@found@@@for (i = 1; i <= 5; i++)",
                           "2@@@MODI1.C@@@30@@@found@@@for(i=1;i<=5;i++)");
                 writeAll(s + "/modi/alt.txt", readAll(s + "/modi/alt.txt") + "+ for (i = 1; i <= 5; i++) p++,\n");
             }},
            {QStringLiteral("handoutMarkerDeleted"),
             [](const QString &s) { replaceIn(s + "/blank/twj/BLANK1.C", "/**********found**********/\n", ""); }},
            {QStringLiteral("handoutMarkerShort"),
             [](const QString &s) {
                 // Two records of 15 marks each keep the total at 30, so "blank marks" stays ok. A
                 // marker line is added to the reference answer only, so the hand-out has 1 marker
                 // for 2 records.
                 writeAll(s + "/blank/dfd.txt", "C@@@BLANK1.C@@@15@@@found@@@s += i;@@@第1处填空错误###"
                                                "C@@@BLANK1.C@@@15@@@found@@@printf(\"%d\\n\", s);@@@第2处填空错误");
                 replaceIn(s + "/blank/da/BLANK1.C", "    printf(", "/**********found**********/\n    printf(");
             }},
            {QStringLiteral("referenceNotC89"),
             [](const QString &s) { replaceIn(s + "/blank/da/BLANK1.C", "s = 0;", "s = 0; // the sum"); }},
            {QStringLiteral("referenceWithoutSemicolon"),
             [](const QString &s) { replaceIn(s + "/blank/da/BLANK1.C", "s += i;", "s += i"); }},
            {QStringLiteral("rightProgramShort"),
             [](const QString &s) { replaceIn(s + "/prog/alt/RIGHT1.C", "n * (n + 1) / 2", "n * (n - 1) / 2"); }},
        };
    }

    // Entry i (counted from 0) becomes set i % 10 + 1 of bank i / 10; for example, i = 12 is set 3
    // of bank1. A bank folder joins the list the first time its index appears. When the entry
    // count is not a multiple of ten, the last bank has fewer sets, and verify reports the absent
    // ones as missing archives; this does not touch the rows of the sets that are present.
    void verifyAllBreakages()
    {
        int i = 0;
        QStringList banks;
        for (const auto &[name, apply] : breakages()) {
            const int bankIndex = i / 10;
            const int set = i % 10 + 1;
            ++i;
            const QString bankFolder = m_shared.path() + QStringLiteral("/bank%1").arg(bankIndex);
            if (banks.size() <= bankIndex) {
                banks.append(bankFolder);
            }
            const QString setSource = m_shared.path() + QLatin1Char('/') + name;
            copyTree(QStringLiteral(ZELT_TEST_DATA "/bank_verify_set"), setSource);
            apply(setSource);
            const QByteArray oldPassword = qgetenv("ZELT_BANK_PASSWORD");
            // The "password" entry edits nothing: packing under a different ZELT_BANK_PASSWORD is
            // its breakage, and verify must then fail "open".
            if (name == QLatin1String("password")) {
                qputenv("ZELT_BANK_PASSWORD", "abcd000000");
            }
            // packed is the failure text, empty when packing succeeded. Every breakage must still
            // pack, because the faults are meant for verify to find.
            const QString packed = FAILURE_OF(
                paper::bank::packBank(setSource, bankFolder + QLatin1Char('/') + paper::bank::archiveName(set)));
            // An earlier empty value is restored as an unset variable, not as an empty one.
            if (oldPassword.isEmpty()) {
                qunsetenv("ZELT_BANK_PASSWORD");
            } else {
                qputenv("ZELT_BANK_PASSWORD", oldPassword);
            }
            QCOMPARE(packed, QString());
            m_broken.insert(name, {bankIndex, set});
        }
        for (const QString &bankFolder : banks) {
            // Without --set, every one of the ten sets of the bank is checked in a single run.
            m_brokenRuns.append(verify({QStringLiteral("--bank"), bankFolder}));
        }
    }

    // Copies the fixture set to src, where a test can break it, and packs it as set 1 of bankDir.
    void packFixture(const std::function<void()> &breakIt = {})
    {
        // breakIt runs between copying and packing, so its edits end up inside the archive.
        copyTree(QStringLiteral(ZELT_TEST_DATA "/bank_verify_set"), src);
        if (breakIt) {
            breakIt();
        }
        // TC001.zip is the archive of set 1, which the tests then select with "--set 1".
        VERIFY_SUCCEEDS(paper::bank::packBank(src, bankDir + QStringLiteral("/TC001.zip")));
    }

  private Q_SLOTS:
    // QtTest calls init() before each test function and each data row, so every row starts in a
    // fresh world with fresh paths.
    void init()
    {
        env = std::make_unique<TestEnv>();
        src = env->root() + QStringLiteral("/TC001");
        bankDir = env->root() + QStringLiteral("/Resource");
    }
    // Destroying the TestEnv restores the environment it changed and removes its temporary folder.
    void cleanup() { env.reset(); }

    // The unbroken fixture must pass with status 0 and every row of allChecks reading ok. It must
    // also print the score lines for 30 of 30 and 40 of 40, report no failed items, and state that
    // the 2 modi lines compiled and ran like the reference.
    void soundSetPasses()
    {
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        packFixture();
        const CliRun r = verify({QStringLiteral("--bank"), bankDir, QStringLiteral("--set"), QStringLiteral("1")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        for (const QString &check : allChecks) {
            QVERIFY2(resultOf(r.out, 1, check) == QLatin1String("ok"), qPrintable(check + QLatin1Char('\n') + r.out));
        }
        QVERIFY(r.out.contains(QStringLiteral("得30分（满分30）")));
        QVERIFY(r.out.contains(QStringLiteral("得40分（满分40）")));
        QVERIFY(r.out.contains(QStringLiteral("，0项失败")));
        QVERIFY2(detailOf(r.out, 1, QStringLiteral("modi behaviour"))
                     .startsWith(QStringLiteral("2行放入参考答案后编译、运行与参考答案一致")),
                 qPrintable(r.out));
    }

    void brokenSetFails_data()
    {
        // Each row pairs a key of breakages() with the check row that must read FAIL for that set.
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("failingCheck");
        QTest::newRow("answer does not score") << QStringLiteral("answer") << QStringLiteral("blank answer");
        QTest::newRow("placeholder left in answer") << QStringLiteral("placeholder") << QStringLiteral("placeholders");
        QTest::newRow("hand-out already scores") << QStringLiteral("handout") << QStringLiteral("blank hand-out");
        QTest::newRow("marks do not add up") << QStringLiteral("marks") << QStringLiteral("modi marks");
        QTest::newRow("trailing record separator") << QStringLiteral("trailing") << QStringLiteral("modi marks");
        QTest::newRow("reference program wrong") << QStringLiteral("reference") << QStringLiteral("prog reference");
        QTest::newRow("reference does not compile") << QStringLiteral("nocompile") << QStringLiteral("prog reference");
        QTest::newRow("prog hand-out solves it") << QStringLiteral("progHandout") << QStringLiteral("prog hand-out");
        QTest::newRow("hand-out does not compile but result file handed out")
            << QStringLiteral("resultHandedOut") << QStringLiteral("prog hand-out");
        QTest::newRow("index key missing") << QStringLiteral("key") << QStringLiteral("index");
        QTest::newRow("indexed file missing") << QStringLiteral("file") << QStringLiteral("paths");
        QTest::newRow("index leaves the unpack folder") << QStringLiteral("outside") << QStringLiteral("open");
        QTest::newRow("text not GBK") << QStringLiteral("gbk") << QStringLiteral("text");
        QTest::newRow("text in GBK's user-defined area") << QStringLiteral("gbkUser") << QStringLiteral("text");
        QTest::newRow("packed with another password") << QStringLiteral("password") << QStringLiteral("open");
        QTest::newRow("key narrowed") << QStringLiteral("narrowedKey") << QStringLiteral("blank alternatives");
        QTest::newRow("wrong line accepted") << QStringLiteral("wrongAccepted") << QStringLiteral("modi alternatives");
        QTest::newRow("stray semicolon earns")
            << QStringLiteral("looseControlLine") << QStringLiteral("modi alternatives");
        QTest::newRow("second statement earns")
            << QStringLiteral("looseStatement") << QStringLiteral("blank alternatives");
        QTest::newRow("unbalanced key") << QStringLiteral("unbalancedKey") << QStringLiteral("blank alternatives");
        QTest::newRow("unbalanced loose key")
            << QStringLiteral("unbalancedLooseKey") << QStringLiteral("blank alternatives");
        QTest::newRow("no alternatives file")
            << QStringLiteral("noAlternatives") << QStringLiteral("modi alternatives");
        QTest::newRow("point without wrong lines")
            << QStringLiteral("pointWithoutWrongLines") << QStringLiteral("blank alternatives");
        QTest::newRow("alternatives line not understood")
            << QStringLiteral("altNotUnderstood") << QStringLiteral("blank alternatives");
        QTest::newRow("wrong program earns full marks")
            << QStringLiteral("wrongProgramFull") << QStringLiteral("prog alternatives");
        QTest::newRow("correct program marked down")
            << QStringLiteral("rightProgramShort") << QStringLiteral("prog alternatives");
        QTest::newRow("key without its semicolon")
            << QStringLiteral("keyWithoutSemicolon") << QStringLiteral("blank behaviour");
        QTest::newRow("key that runs otherwise")
            << QStringLiteral("keyBehavesOtherwise") << QStringLiteral("blank behaviour");
        QTest::newRow("correct alternative that runs otherwise")
            << QStringLiteral("alternativeBehavesOtherwise") << QStringLiteral("modi behaviour");
        QTest::newRow("hand-out without its marker")
            << QStringLiteral("handoutMarkerDeleted") << QStringLiteral("blank markers");
        QTest::newRow("hand-out with fewer markers than records")
            << QStringLiteral("handoutMarkerShort") << QStringLiteral("blank markers");
        QTest::newRow("reference answer not C89")
            << QStringLiteral("referenceNotC89") << QStringLiteral("blank behaviour");
        QTest::newRow("reference line without its semicolon")
            << QStringLiteral("referenceWithoutSemicolon") << QStringLiteral("blank alternatives");
    }
    // Every breakage of the table, each packed as one set of a shared bank (ten sets per bank) and verified in
    // one run per bank, so the identical programs of the unbroken questions are compiled once.
    void brokenSetFails()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, failingCheck);
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        // Whichever of the three shared-run tests comes first triggers the packing and verify
        // runs; later rows reuse m_broken and m_brokenRuns.
        if (m_broken.isEmpty()) {
            verifyAllBreakages();
        }
        QVERIFY(m_broken.contains(breakage));
        const auto [bankIndex, set] = m_broken.value(breakage);
        const CliRun &r = m_brokenRuns.at(bankIndex);
        // Every set in a shared bank is broken, so each bank's run ends with status 1.
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        QVERIFY2(resultOf(r.out, set, failingCheck) == QLatin1String("FAIL"), qPrintable(r.out));
        // The checks that do not depend on the breakage still run and pass.
        QVERIFY2(resultOf(r.out, set, QStringLiteral("blank marks")) == QLatin1String("ok") ||
                     failingCheck == QLatin1String("open"),
                 qPrintable(r.out));
    }

    // A failing alternative names the set (its row), the scoring point and the line itself.
    void alternativeFailuresNamePointAndLine_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("named");
        // Each row names a breakage, the row whose detail is read, and the text fragments that
        // detail must contain.
        QTest::newRow("key narrowed") << QStringLiteral("narrowedKey") << QStringLiteral("blank alternatives")
                                      << QStringList{QStringLiteral("第1处（alt.txt第4行）"),
                                                     QStringLiteral("正确的行未得分：s = s + i;"),
                                                     QStringLiteral("第5行"), QStringLiteral("s = i + s;")};
        QTest::newRow("wrong line accepted") << QStringLiteral("wrongAccepted") << QStringLiteral("modi alternatives")
                                             << QStringList{QStringLiteral("第1处（alt.txt第7行）"),
                                                            QStringLiteral("错误的行得分：for (i = 1; i < 6; i++)")};
        QTest::newRow("stray semicolon") << QStringLiteral("looseControlLine") << QStringLiteral("modi alternatives")
                                         << QStringList{QStringLiteral("第1处（答案第6行）：多余的分号仍得分："
                                                                       "for (i = 1; i <= 5; i++);"),
                                                        QStringLiteral("括号不配对仍得分："
                                                                       "for (i = 1; i <= 5; i++))"),
                                                        QStringLiteral("第1处（alt.txt第6行）")};
        QTest::newRow("second statement") << QStringLiteral("looseStatement") << QStringLiteral("blank alternatives")
                                          << QStringList{QStringLiteral("第1处（答案第7行）：第二条语句仍得分："
                                                                        "s += i; i++;")};
        QTest::newRow("unbalanced key") << QStringLiteral("unbalancedKey") << QStringLiteral("blank alternatives")
                                        << QStringList{QStringLiteral("第1处：关键字不是合法的C：s += i);")};
        QTest::newRow("unbalanced loose key")
            << QStringLiteral("unbalancedLooseKey") << QStringLiteral("blank alternatives")
            << QStringList{QStringLiteral("第1处：关键字括号不配对：s+=i);")};
        QTest::newRow("wrong program") << QStringLiteral("wrongProgramFull") << QStringLiteral("prog alternatives")
                                       << QStringList{QStringLiteral("WRONG1.C 得40分（满分40）")};
        QTest::newRow("key without its semicolon")
            << QStringLiteral("keyWithoutSemicolon") << QStringLiteral("blank behaviour")
            << QStringList{QStringLiteral("程序填空第1处关键字第2个 s += i：放入参考答案后不能编译（BLANK1.C:"),
                           QStringLiteral("error")};
        QTest::newRow("key that runs otherwise")
            << QStringLiteral("keyBehavesOtherwise") << QStringLiteral("blank behaviour")
            << QStringList{
                   QStringLiteral("程序填空第1处关键字第2个 s += 2 * i;：放入参考答案后运行结果与参考答案不同")};
        QTest::newRow("correct alternative that runs otherwise")
            << QStringLiteral("alternativeBehavesOtherwise") << QStringLiteral("modi behaviour")
            << QStringList{QStringLiteral(
                   "程序修改第1处alt.txt第8行 for (i = 1; i <= 5; i++) p++,：放入参考答案后运行结果与参考答案不同")};
        QTest::newRow("hand-out without its marker")
            << QStringLiteral("handoutMarkerDeleted") << QStringLiteral("blank markers")
            << QStringList{QStringLiteral("blank/twj/BLANK1.C只有0处标记“found”，缺第1处：请在发下文件的第1处答案行之前"
                                          "补上标记行（如blank/da/BLANK1.C第6行）")};
        QTest::newRow("hand-out with fewer markers than records")
            << QStringLiteral("handoutMarkerShort") << QStringLiteral("blank markers")
            << QStringList{QStringLiteral("blank/twj/BLANK1.C只有1处标记“found”，缺第2处"),
                           QStringLiteral("blank/da/BLANK1.C第8行")};
        QTest::newRow("reference answer not C89")
            << QStringLiteral("referenceNotC89") << QStringLiteral("blank behaviour")
            << QStringList{QStringLiteral("程序填空参考答案程序不是C89，Turbo C不能编译：BLANK1.C:4:"),
                           QStringLiteral("请把答案文件blank/da/BLANK1.C的这一行改成C89的写法")};
        QTest::newRow("reference line without its semicolon")
            << QStringLiteral("referenceWithoutSemicolon") << QStringLiteral("blank alternatives")
            << QStringList{
                   QStringLiteral("第1处：答案文件blank/da/BLANK1.C第7行“s += i”缺少分号：请在答案行末尾补上“;”")};
        QTest::newRow("key without its semicolon, where it is read")
            << QStringLiteral("keyWithoutSemicolon") << QStringLiteral("blank alternatives")
            << QStringList{QStringLiteral("第1处：blank/dfd.txt第1条记录的关键字第2个“s += i”缺少分号")};
        // The trailing "###" adds an empty second record; the report must count it as record 2
        // with 0 of its 6 fields, which shows that records are numbered from 1.
        QTest::newRow("records counted from 1")
            << QStringLiteral("trailing") << QStringLiteral("modi marks")
            << QStringList{QStringLiteral("modi/dfd.txt第2条记录有0个字段，应为6个")};
    }
    void alternativeFailuresNamePointAndLine()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, check);
        QFETCH(QStringList, named);
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        if (m_broken.isEmpty()) {
            verifyAllBreakages();
        }
        // The positions come from m_broken, so the same row of the shared run is read as in
        // brokenSetFails().
        const auto [bankIndex, set] = m_broken.value(breakage);
        const QString detail = detailOf(m_brokenRuns.at(bankIndex).out, set, check);
        for (const QString &n : named) {
            QVERIFY2(detail.contains(n), qPrintable(n + QStringLiteral("\n") + detail));
        }
        if (check.endsWith(QLatin1String("behaviour"))) {
            // Behaviour details must begin with the set prefix, so that the text names its set
            // even when read on its own.
            QVERIFY2(detail.startsWith(QStringLiteral("第%1套").arg(set)), qPrintable(detail));
        }
    }

    // A reference line that lacks its ";" is what is broken: the key that wants the ";" is not reported as loose.
    void referenceWithoutSemicolonIsNotAStraySemicolon()
    {
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        if (m_broken.isEmpty()) {
            verifyAllBreakages();
        }
        const auto [bankIndex, set] = m_broken.value(QStringLiteral("referenceWithoutSemicolon"));
        const QString detail = detailOf(m_brokenRuns.at(bankIndex).out, set, QStringLiteral("blank alternatives"));
        // The detail must report the missing semicolon and must not also call the key's semicolon
        // a stray one.
        QVERIFY2(detail.contains(QStringLiteral("缺少分号")), qPrintable(detail));
        QVERIFY2(!detail.contains(QStringLiteral("多余的分号")), qPrintable(detail));
    }

    // At a point marked as depending on 16-bit int a key that runs otherwise here is noted, not failed: only 16-bit
    // int could tell whether it is right.
    void sixteenBitKeyThatRunsOtherwiseIsNoted()
    {
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        // The second key is run and compared, so this test needs a sandbox built from namespaces.
        REQUIRE_OR_SKIP(platform::sandbox::available() == platform::sandbox::Isolation::Namespaces,
                        "bubblewrap cannot create its namespaces here");
        // The record's first field gains "16" and a second key that behaves differently is added;
        // the run must stay at status 0 with the difference noted as undecidable on this machine's
        // 32-bit int.
        packFixture([this] {
            replaceIn(src + "/blank/dfd.txt", "C@@@BLANK1.C@@@30@@@found@@@s += i;@@@",
                      "C16@@@BLANK1.C@@@30@@@found@@@s += i;$s += 2 * i;@@@");
        });
        const CliRun r = verify({QStringLiteral("--bank"), bankDir, QStringLiteral("--set"), QStringLiteral("1")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(resultOf(r.out, 1, QStringLiteral("blank behaviour")), QStringLiteral("ok"));
        QVERIFY2(
            detailOf(r.out, 1, QStringLiteral("blank behaviour"))
                .contains(QStringLiteral("第1套程序填空第1处关键字第2个 s += 2 * i;：本机（32位int）运行结果与参考答案"
                                         "不同，取决于16位int，无法判断")),
            qPrintable(r.out));
    }

    // Without a sandbox the keys are still compiled (a key that does not compile fails), but not run: the row says
    // so, and the exit status 5 says that not everything was checked.
    void withoutSandboxKeysAreCompiledNotRun()
    {
        // The compilers and the tools they start, without bubblewrap.
        const QString bin = env->root() + QStringLiteral("/bin");
        // The folder holds links to gcc, cc, as and ld only, and PATH is set to it alone, so the
        // compilers are found but no sandbox tool is.
        QDir().mkpath(bin);
        for (const char *tool : {"gcc", "cc", "as", "ld"}) {
            const QString path = QStandardPaths::findExecutable(QLatin1String(tool));
            REQUIRE_OR_SKIP(!path.isEmpty(), "no C compiler in PATH");
            QVERIFY(QFile::link(path, bin + QLatin1Char('/') + QLatin1String(tool)));
        }
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PATH"), bin);
        const QStringList args{QStringLiteral("bank"),  QStringLiteral("verify"), QStringLiteral("--bank"), bankDir,
                               QStringLiteral("--set"), QStringLiteral("1")};

        packFixture();
        CliRun r = runCli(args, e, {}, 120000);
        // Status 5 is the status for a run where everything passed but not everything could be
        // checked.
        QVERIFY2(r.exitCode == 5, qPrintable(r.out + r.err));
        QCOMPARE(resultOf(r.out, 1, QStringLiteral("modi behaviour")), QStringLiteral("ok"));
        QVERIFY2(detailOf(r.out, 1, QStringLiteral("modi behaviour"))
                     .startsWith(QStringLiteral("2行放入参考答案后都能编译；运行检查已跳过（没有可用的沙箱：")),
                 qPrintable(r.out));

        // Removed first because copyTree() cannot overwrite the files already copied into src.
        QVERIFY(QDir(src).removeRecursively());
        // A key without its semicolon does not compile even without a sandbox, so this run must
        // fail with status 1.
        packFixture([this] { replaceIn(src + "/blank/dfd.txt", "s += i;@@@", "s += i;$s += i@@@"); });
        r = runCli(args, e, {}, 120000);
        QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.err));
        QVERIFY2(detailOf(r.out, 1, QStringLiteral("blank behaviour"))
                     .contains(QStringLiteral("关键字第2个 s += i：放入参考答案后不能编译")),
                 qPrintable(r.out));
    }

    // A hand-out that does not compile must count as zero marks: "prog hand-out" stays ok, and the
    // output mentions both the failed compile and the missing results file.
    void handoutThatDoesNotCompileCountsAsZero()
    {
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        packFixture([this] { writeAll(src + "/prog/twj/PROG1.C", readAll(src + "/prog/twj/PROG1.C") + "no C\n"); });
        const CliRun r = verify({QStringLiteral("--bank"), bankDir, QStringLiteral("--set"), QStringLiteral("1")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QCOMPARE(resultOf(r.out, 1, QStringLiteral("prog hand-out")), QStringLiteral("ok"));
        QVERIFY(r.out.contains(QStringLiteral("不能编译")));
        QVERIFY(r.out.contains(QStringLiteral("结果文件不存在")));
    }

    // Only TC001.zip exists: asking for set 2 fails its "archive" row and prints no row for set 1,
    // so resultOf() gives an empty string there.
    void missingArchives()
    {
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        packFixture();
        CliRun r = verify({QStringLiteral("--bank"), bankDir, QStringLiteral("--set"), QStringLiteral("2")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(resultOf(r.out, 2, QStringLiteral("archive")), QStringLiteral("FAIL"));
        QCOMPARE(resultOf(r.out, 1, QStringLiteral("open")), QString());

        // Without --set all ten sets are expected: set 1 passes, the other nine are missing.
        r = verify({QStringLiteral("--bank"), bankDir});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(resultOf(r.out, 1, QStringLiteral("prog reference")), QStringLiteral("ok"));
        for (int n = 2; n <= 10; ++n) {
            QCOMPARE(resultOf(r.out, n, QStringLiteral("archive")), QStringLiteral("FAIL"));
        }
    }

    // TestEnv points the application folder at appDir(), and verify without --bank must look for
    // the bank in its Resource folder.
    void defaultBankIsTheApplicationResourceFolder()
    {
        REQUIRE_OR_SKIP(!QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty(), "no C compiler (cc) in PATH");
        bankDir = env->appDir() + QStringLiteral("/Resource");
        packFixture();
        const CliRun r = verify({QStringLiteral("--set"), QStringLiteral("1")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    }

    // --set must be a number from 1 to 10, so 0 and 11 are the values just outside that range; a
    // missing value or an unknown option is also a usage error.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("set 0") << QStringList{QStringLiteral("--set"), QStringLiteral("0")};
        QTest::newRow("set 11") << QStringList{QStringLiteral("--set"), QStringLiteral("11")};
        QTest::newRow("set word") << QStringList{QStringLiteral("--set"), QStringLiteral("one")};
        QTest::newRow("set without value") << QStringList{QStringLiteral("--set")};
        QTest::newRow("bank without value") << QStringList{QStringLiteral("--bank")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast")};
    }
    // A usage error gives status 2 and the usage line on stderr, and prints nothing on stdout.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const CliRun r = verify(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("bank verify [--bank DIR] [--set N]")));
        QCOMPARE(r.out, QString());
    }
};

QTEST_GUILESS_MAIN(BankVerifyTest)
#include "tst_bank_verify.moc"
