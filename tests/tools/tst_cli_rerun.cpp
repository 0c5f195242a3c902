/*
 * Checks the command-line grader's rerun mode from start to end. Each test builds a throw-away
 * question bank with a fill-in, a correction and a design question, packs it into a zip, writes
 * candidate folders with chosen answer lines and design bodies, runs the CLI on them, and reads
 * its JSON, CSV, text or HTML output. init builds a fresh bank in a new TestEnv before every test
 * and cleanup drops that environment, so tests share no files. The JSON checks look at each
 * question's score, its "behaviour" verdict for line answers and its "rerun" result for the design
 * program. Further tests cover job counts, ordering, progress lines, sandbox isolation and
 * processes a program leaves behind.
 */
#include "Checks.h"
#include "Cli.h"
#include "Programs.h"
#include "TestEnv.h"

#include "paper/BankPacker.h"
#include "platform/Gbk.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelt;

namespace
{

// Set 4 of a small bank: a fill-in question (digit sum, the key wants "while(n>0)"), a correction question
// (largest of three; the key wants "if(b>m)") and a design question (sum and largest of IN.DAT into OUT.DAT).
const QByteArray blankProgram = testsupport::digitSumProgram("LINE");

// Correction program: with a=3, b=8, c=5 and the key's "if (b > m) m = b;", m goes 3 then 8, c=5
// does not beat it, and it prints max=8; the line at LINE is swapped per candidate.
const char *const modiProgram = "#include <stdio.h>\r\n"
                                "int main(void)\r\n"
                                "{\r\n"
                                "    int a = 3, b = 8, c = 5, m = a;\r\n"
                                "/**********found**********/\r\n"
                                "LINE\r\n"
                                "    if (c > m) m = c;\r\n"
                                "    printf(\"max=%d\\n\", m);\r\n"
                                "    return 0;\r\n"
                                "}\r\n";

// Design program: reads up to ten integers from IN.DAT, passes them to fun, and writes "sum=" and
// "max=" lines to OUT.DAT; BODY is replaced by the candidate's body of fun.
const char *const progProgram = "#include <stdio.h>\r\n"
                                "void fun(int a[], int n, int *sum, int *max)\r\n"
                                "{\r\n"
                                "BODY\r\n"
                                "}\r\n"
                                "int main(void)\r\n"
                                "{\r\n"
                                "    FILE *rf = fopen(\"IN.DAT\", \"r\"), *wf = fopen(\"OUT.DAT\", \"w\");\r\n"
                                "    int a[10], n = 0, s = 0, m = 0;\r\n"
                                "    while (n < 10 && fscanf(rf, \"%d\", &a[n]) == 1) n++;\r\n"
                                "    fun(a, n, &s, &m);\r\n"
                                "    fprintf(wf, \"sum=%d\\nmax=%d\\n\", s, m);\r\n"
                                "    fclose(rf);\r\n"
                                "    fclose(wf);\r\n"
                                "    return 0;\r\n"
                                "}\r\n";

// Correct body of fun: for the bank's IN.DAT of 3 9 4 1 5 it leaves sum 22 and max 9, the two
// values the design key's points look for.
const char *const correctBody = "    int i;\r\n    *sum = 0;\r\n    *max = a[0];\r\n"
                                "    for (i = 0; i < n; i++) { *sum += a[i]; if (a[i] > *max) *max = a[i]; }";

// Replaces every occurrence of key in the program with text; the programs hold only ASCII, so the
// Latin-1 conversion keeps them byte for byte.
QString with(const QByteArray &program, const char *key, const QString &text)
{
    return QString::fromLatin1(program).replace(QLatin1String(key), text);
}

// Source files of set 4, as paths relative to the set folder paired with their text; init and
// int16PointsAndAcceptedWrongLines write them in GBK and pack them with packBank.
QList<std::pair<QString, QString>> setSources()
{
    // Index of the set: one section per question kind, whose keys name the matching files listed
    // below with backslash paths ending in '/'; the prog section's twj entry names both PROG1.C
    // and IN.DAT, joined by '*'.
    const QString ini = QStringLiteral("[blank]\r\ntm=blank\\tm.txt/\r\ntwj=blank\\twj\\BLANK1.C/\r\n"
                                       "da=blank\\da\\BLANK1.C/\r\ndfd=blank\\dfd.txt/\r\npx=blank\\px.txt/\r\n"
                                       "[modi]\r\ntm=modi\\tm.txt/\r\ntwj=modi\\twj\\MODI1.C/\r\n"
                                       "da=modi\\da\\MODI1.C/\r\ndfd=modi\\dfd.txt/\r\npx=modi\\px.txt/\r\n"
                                       "[prog]\r\ntm=prog\\tm.txt/\r\ntwj=prog\\twj\\PROG1.C*prog\\twj\\IN.DAT/\r\n"
                                       "da=prog\\da\\PROG1.C/\r\ndfd=prog\\dfd.txt/\r\npx=prog\\px.txt/\r\n");
    return {
        {"Resource/download.ini", ini},
        {"blank/tm.txt", QStringLiteral("填空题")},
        {"blank/px.txt", QStringLiteral("填空评析")},
        {"blank/twj/BLANK1.C", with(blankProgram, "LINE", QStringLiteral("    while (___1___)"))},
        {"blank/da/BLANK1.C", with(blankProgram, "LINE", QStringLiteral("    while (n > 0)"))},
        {"blank/dfd.txt", QStringLiteral("2@@@BLANK1.C@@@30@@@found@@@while(n>0)@@@第1处填空错误")},
        {"modi/tm.txt", QStringLiteral("改错题")},
        {"modi/px.txt", QStringLiteral("改错评析")},
        {"modi/twj/MODI1.C", with(modiProgram, "LINE", QStringLiteral("    if (b < m) m = b;"))},
        {"modi/da/MODI1.C", with(modiProgram, "LINE", QStringLiteral("    if (b > m) m = b;"))},
        {"modi/dfd.txt", QStringLiteral("2@@@MODI1.C@@@30@@@found@@@if(b>m)@@@第1处修改错误")},
        {"prog/tm.txt", QStringLiteral("设计题")},
        {"prog/px.txt", QStringLiteral("设计评析")},
        {"prog/twj/PROG1.C", with(progProgram, "BODY", QString())},
        {"prog/twj/IN.DAT", QStringLiteral("3 9 4 1 5\r\n")},
        {"prog/da/PROG1.C", with(progProgram, "BODY", QString::fromLatin1(correctBody))},
        {"prog/dfd.txt", QStringLiteral("OUT.DAT@@@20@@@sum=22@@@和错误###OUT.DAT@@@20@@@max=9@@@最大值错误")},
    };
}

// Returns an empty array when the output is not valid JSON, so the size checks that follow fail
// with a count instead of indexing into nothing.
QJsonArray parseArray(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? doc.array() : QJsonArray();
}

// Finds the question whose "number" field equals number in a candidate's "questions" array; an
// empty object comes back when none matches, so later lookups give null or zero instead of
// failing.
QJsonObject question(const QJsonObject &candidate, const QString &number)
{
    for (const QJsonValue v : candidate["questions"].toArray()) {
        if (v.toObject()["number"].toString() == number) {
            return v.toObject();
        }
    }
    return {};
}

} // namespace

class CliRerunTest : public QObject
{
    Q_OBJECT

  private:
    // Owns the temporary root all paths below live in; it is rebuilt in init and released in
    // cleanup.
    std::unique_ptr<TestEnv> env;
    // Folder holding the packed bank zips that --bank points at.
    QString bankDir;
    // Parent folder of the candidate folders; candidate() creates it on first use.
    QString candidates;

    // A candidate: the line questions with the given lines, the design question with the given body, and a
    // handed-in OUT.DAT (none when empty).
    QString candidate(const QString &name, const QString &blankLine, const QString &modiLine, const QString &progBody,
                      const QString &outDat = {})
    {
        // Each call makes one folder named after the candidate, holding the three answer files
        // written in GBK like the bank's sources.
        const QString folder = candidates + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        TestEnv::writeGbk(folder + "/BLANK1.C", with(blankProgram, "LINE", blankLine));
        TestEnv::writeGbk(folder + "/MODI1.C", with(modiProgram, "LINE", modiLine));
        TestEnv::writeGbk(folder + "/PROG1.C", with(progProgram, "BODY", progBody));
        // Leaving OUT.DAT out reproduces a candidate who never ran the design program, which the
        // exam scores 0 and the rerun flags as "missing".
        if (!outDat.isEmpty()) {
            TestEnv::writeGbk(folder + "/OUT.DAT", outDat);
        }
        return folder;
    }

  private Q_SLOTS:
    void init()
    {
        // A new environment per test keeps the zips, candidates and report files of one test out
        // of the next.
        env = std::make_unique<TestEnv>();
        const QString src = env->root() + QStringLiteral("/src/TC004");
        for (const auto &[name, text] : setSources()) {
            TestEnv::writeGbk(src + QLatin1Char('/') + name, text);
        }
        bankDir = env->root() + QStringLiteral("/bank");
        // Packs the set under TC004.zip; the tests grade it with "--set 4", and TC005.zip is
        // graded with "--set 5".
        VERIFY_SUCCEEDS(paper::bank::packBank(src, bankDir + QStringLiteral("/TC004.zip")));
        candidates = env->root() + QStringLiteral("/candidates");
    }

    // Dropping the environment here, after every test function, clears whatever files the test
    // made.
    void cleanup() { env.reset(); }

    // Grades three candidates with two jobs in JSON and checks exam totals, rerun scores and
    // flags, behaviour verdicts and a run that is stopped.
    void jsonShowsRerunAndBehaviour()
    {
        const QString correct = QString::fromLatin1(correctBody);
        // The design program is right but its OUT.DAT was deleted; the fill-in line differs from the key but
        // behaves the same; the correction line is wrong.
        const QString a = candidate(QStringLiteral("a"), QStringLiteral("    while (n != 0)"),
                                    QStringLiteral("    if (b >= m) m = a;"), correct);
        // Everything as the key wants, but the handed-in OUT.DAT was edited by hand.
        const QString b =
            candidate(QStringLiteral("b"), QStringLiteral("    while (n > 0)"), QStringLiteral("    if (b > m) m = b;"),
                      correct, QStringLiteral("sum=22\r\nmax=9\r\n"));
        // Its design body loops for ever, while its handed-in OUT.DAT is right, so the exam gives
        // full marks and only the rerun sees the hang.
        const QString c =
            candidate(QStringLiteral("c"), QStringLiteral("    while (n > 0)"), QStringLiteral("    if (b > m) m = b;"),
                      QStringLiteral("    for (;;) ;"), QStringLiteral("sum=22\r\nmax=9\r\n"));
        // The appended line keeps both "sum=22" and "max=9" in the file, so the exam still gives
        // 100, while the rerun output no longer matches it and is flagged "differs".
        QFile edited(b + "/OUT.DAT");
        QVERIFY(edited.open(QIODevice::Append));
        edited.write("max=9 (checked by hand)\r\n");
        edited.close();

        // Passing a, b and c in that order lets the checks below take them by array index, which
        // also shows the two jobs keep the order.
        const CliRun r =
            runCli({"grade", "--set", "4", "--bank", bankDir, "--format", "json", "--rerun", "--jobs", "2", a, b, c},
                   {}, {}, 120000);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QJsonArray all = parseArray(r.out);
        QCOMPARE(all.size(), 3);

        const QJsonObject first = all[0].toObject();
        QCOMPARE(first["folder"].toString(), a);
        // The exam's own scores are unchanged: no OUT.DAT, a rejected fill-in line, a wrong correction.
        QCOMPARE(first["total"].toInt(), 0);
        const QJsonObject aRerun = question(first, "3")["rerun"].toObject();
        // The rerun earns the full 40 because the correct body writes sum=22 and max=9, even
        // though the exam gave 0 for the missing file.
        QCOMPARE(aRerun["score"].toInt(), 40);
        QCOMPARE(aRerun["status"].toString(), QStringLiteral("exited"));
        QCOMPARE(aRerun["flags"].toArray(), QJsonArray({"missing"}));
        const QJsonObject aBlank = question(first, "1")["behaviour"].toObject();
        QCOMPARE(aBlank["verdict"].toString(), QStringLiteral("same"));
        QCOMPARE(aBlank["text"].toString(), QStringLiteral("程序运行结果与参考答案一致"));
        // Candidate a's line sets m to a (3), c=5 then beats it and the program prints max=5
        // instead of 8, so the verdict is "different".
        QCOMPARE(question(first, "2")["behaviour"].toObject()["verdict"].toString(), QStringLiteral("different"));

        const QJsonObject second = all[1].toObject();
        QCOMPARE(second["total"].toInt(), 100);
        const QJsonObject bRerun = question(second, "3")["rerun"].toObject();
        QCOMPARE(bRerun["score"].toInt(), 40);
        // Both design points match in the rerun, so it scores 40 while still noting that the
        // handed-in file was not what the run produced.
        QCOMPARE(bRerun["flags"].toArray(), QJsonArray({"differs"}));
        // Lines the key accepted are not run.
        QVERIFY(question(second, "1")["behaviour"].isNull());

        const QJsonObject third = all[2].toObject();
        QCOMPARE(third["total"].toInt(), 100);
        const QJsonObject cRerun = question(third, "3")["rerun"].toObject();
        // The endless loop earns nothing, and the reason text names the run as stopped.
        QCOMPARE(cRerun["score"].toInt(), 0);
        QVERIFY2(cRerun["reason"].toString().contains(QStringLiteral("已被终止")),
                 qPrintable(cRerun["reason"].toString()));
    }

    // A correct design program that prints much on the way (debug prints past the output limit) earns its marks in
    // the rerun as in the exam, and the cut output is flagged.
    void debugPrintsDoNotFailTheRerun()
    {
        // The added loop prints 50000 lines of "debug %d": 80 + 810 + 9000 + 99000 + 480000 =
        // 588890 bytes, more than twice the 262144-byte limit the flag text names.
        const QString body = QString::fromLatin1(correctBody) +
                             QStringLiteral("\r\n    for (i = 0; i < 50000; i++) printf(\"debug %d\\n\", i);");
        const QString a =
            candidate(QStringLiteral("a"), QStringLiteral("    while (n > 0)"), QStringLiteral("    if (b > m) m = b;"),
                      body, QStringLiteral("sum=22\r\nmax=9\r\n"));
        const CliRun r =
            runCli({"grade", "--set", "4", "--bank", bankDir, "--format", "json", "--rerun", a}, {}, {}, 120000);
        QCOMPARE(r.err, QString());
        const QJsonArray all = parseArray(r.out);
        QCOMPARE(all.size(), 1);
        const QJsonObject first = all[0].toObject();
        // The exam score of 40 comes from the handed-in OUT.DAT; the rerun below must reach the
        // same score despite its cut output.
        QCOMPARE(question(first, "3")["score"].toInt(), 40);
        const QJsonObject rerun = question(first, "3")["rerun"].toObject();
        QCOMPARE(rerun["status"].toString(), QStringLiteral("exited"));
        QCOMPARE(rerun["score"].toInt(), 40);
        QCOMPARE(rerun["flags"].toArray(), QJsonArray({"output-cut"}));
        QVERIFY2(rerun["flagText"].toString().contains(QStringLiteral("输出超过 262144 字节")),
                 qPrintable(rerun["flagText"].toString()));
    }

    // A point marked as depending on 16-bit int is not judged by a run here; an accepted line that makes the
    // reference answer behave otherwise is reported, and the scores stay as the keys gave them.
    void int16PointsAndAcceptedWrongLines()
    {
        // A second set, TC005, from the same sources but with its own fill-in key, so set 4 stays
        // as it is for the other tests.
        const QString src = env->root() + QStringLiteral("/src/TC005");
        for (const auto &[name, text] : setSources()) {
            TestEnv::writeGbk(src + QLatin1Char('/') + name, text);
        }
        // "C16" takes the place of the "2" that leads set 4's key and marks this point as
        // depending on 16-bit int; the key line now also has spaces in it.
        TestEnv::writeGbk(src + "/blank/dfd.txt",
                          QStringLiteral("C16@@@BLANK1.C@@@30@@@found@@@while (n > 0)@@@第1处填空错误"));
        VERIFY_SUCCEEDS(paper::bank::packBank(src, bankDir + QStringLiteral("/TC005.zip")));
        const QString correct = QString::fromLatin1(correctBody);
        // A 16-bit point refused; a wrong correction line that the containment key accepts.
        const QString x = candidate(QStringLiteral("x"), QStringLiteral("    while (n > 1)"),
                                    QStringLiteral("    if (b > m) m = b; m = a;"), correct);
        // Accepted lines, one as the reference, one otherwise written but behaving the same.
        const QString y = candidate(QStringLiteral("y"), QStringLiteral("    while ((n > 0))"),
                                    QStringLiteral("    if (b > m) { m = b; }"), correct);
        const CliRun r =
            runCli({"grade", "--set", "5", "--bank", bankDir, "--format", "json", "--rerun", x, y}, {}, {}, 120000);
        QCOMPARE(r.err, QString());
        const QJsonArray all = parseArray(r.out);
        QCOMPARE(all.size(), 2);

        const QJsonObject first = all[0].toObject();
        // x's "while (n > 1)" is refused, so question 1 scores 0 and, being a 16-bit point, gets
        // the "int16" verdict instead of a run.
        QCOMPARE(question(first, "1")["score"].toInt(), 0);
        // x's correction line contains "if (b > m) m = b;", so the key accepts it for 30, although
        // the following "m = a;" resets m to 3 and the program prints max=5.
        QCOMPARE(question(first, "2")["score"].toInt(), 30);
        const QJsonObject xBlank = question(first, "1")["behaviour"].toObject();
        QCOMPARE(xBlank["verdict"].toString(), QStringLiteral("int16"));
        QCOMPARE(xBlank["text"].toString(), QStringLiteral("未得分的答案行取决于16位int，本机运行无法判断"));
        const QJsonObject xModi = question(first, "2")["behaviour"].toObject();
        // The accepted line that behaves otherwise in the reference answer is listed with its
        // position, while its score stays at 30.
        QCOMPARE(xModi["verdict"].toString(), QStringLiteral("accepted-differs"));
        QCOMPARE(xModi["acceptedDiffering"].toArray(), QJsonArray({QStringLiteral("第1处 if (b > m) m = b; m = a;")}));

        const QJsonObject second = all[1].toObject();
        QCOMPARE(question(second, "1")["score"].toInt(), 30);
        QCOMPARE(question(second, "2")["score"].toInt(), 30);
        QVERIFY(question(second, "1")["behaviour"].isNull());
        QVERIFY(question(second, "2")["behaviour"].isNull());

        // The same candidate in text format: both notes must appear, and the "same behaviour" line
        // must not, since neither line behaved like the key.
        const CliRun text = runCli({"grade", "--set", "5", "--bank", bankDir, "--rerun", x}, {}, {}, 120000);
        QVERIFY2(text.out.contains(QStringLiteral("未得分的答案行取决于16位int，本机运行无法判断")),
                 qPrintable(text.out));
        QVERIFY2(
            text.out.contains(QStringLiteral("得分的答案行在参考答案中运行结果不一致：第1处 if (b > m) m = b; m = a;")),
            qPrintable(text.out));
        QVERIFY(!text.out.contains(QStringLiteral("程序运行结果与参考答案一致")));
    }

    // The bank's own 16-bit fault: 150 * 225 overflows Turbo C's int but not this machine's, so a run here would
    // call the refused line "一致".
    void bankSixteenBitFault()
    {
        // Uses the bank built with the application, not the small one from init, and skips when
        // that zip is absent.
        const QString bank = QStringLiteral(ZELT_BUILD_APP_DIR "/Resource");
        REQUIRE_OR_SKIP(QFileInfo::exists(bank + QStringLiteral("/TC004.zip")), "the bank is not built");
        // Reads a file from the bank's source tree in UTF-8, giving an empty string when it cannot
        // be opened.
        const auto source = [](const char *path) {
            QFile f(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC004/") + QLatin1String(path));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QString folder = candidates + QStringLiteral("/sixteen");
        TestEnv::writeGbk(folder + "/BLANK1.C", source("blank/da/BLANK1.C"));
        const QString modi = source("modi/da/MODI1.C");
        QVERIFY(modi.contains(QStringLiteral("*lcm = m / a * n;")));
        // Swaps the order of the arithmetic in the reference line; the QVERIFY above makes sure
        // the line is there, so the replace does change the file.
        TestEnv::writeGbk(folder + "/MODI1.C", QString(modi).replace(QStringLiteral("*lcm = m / a * n;"),
                                                                     QStringLiteral("*lcm = m * n / a;")));
        const CliRun r =
            runCli({"grade", "--set", "4", "--bank", bank, "--format", "json", "--rerun", folder}, {}, {}, 120000);
        const QJsonArray all = parseArray(r.out);
        QCOMPARE(all.size(), 1);
        const QJsonObject c = all[0].toObject();
        // The fill-in file is the reference answer, so it scores its 30 and is not run.
        QCOMPARE(question(c, "1")["score"].toInt(), 30);
        QVERIFY(question(c, "1")["behaviour"].isNull());
        // Question 2 scores 20, and its verdict is "int16" instead of one from a local run.
        QCOMPARE(question(c, "2")["score"].toInt(), 20);
        QCOMPARE(question(c, "2")["behaviour"].toObject()["verdict"].toString(), QStringLiteral("int16"));
    }

    // Programs whose results change from run to run (here with the clock) are reported as such in every format:
    // the fill-in question's verdict and a flag on the design question.
    void runsThatDisagree()
    {
        // Each loop test adds the nanosecond clock modulo 1000 to s; the sum stays non-negative,
        // so the condition still rests on n > 0, while the result varies from run to run.
        const QString clockLine = QStringLiteral("    while (n > 0 && (s += (int)(nanoseconds() % 1000)) >= 0)");
        // Sets the sum from the clock's nanoseconds, so each run writes a different "sum=" line;
        // max stays 9.
        const QString clockBody = QStringLiteral("    struct timespec t;\r\n    clock_gettime(CLOCK_REALTIME, &t);\r\n"
                                                 "    *sum = (int)(t.tv_nsec % 1000000);\r\n    *max = 9;");
        const QString a = candidate(QStringLiteral("a"), clockLine, QStringLiteral("    if (b > m) m = b;"), clockBody);
        // Prepends time.h and the nanoseconds helper to both files, because the lines above call
        // them inside the program.
        for (const char *name : {"/BLANK1.C", "/PROG1.C"}) {
            QFile f(a + QLatin1String(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray source =
                "#include <time.h>\r\n"
                "static long nanoseconds(void)\r\n"
                "{ struct timespec t; clock_gettime(CLOCK_REALTIME, &t); return t.tv_nsec; }\r\n" +
                f.readAll();
            f.close();
            // The source is already bytes read back from the file, so it is written raw, not
            // through writeGbk.
            TestEnv::writeFile(a + QLatin1String(name), source);
        }
        const CliRun r =
            runCli({"grade", "--set", "4", "--bank", bankDir, "--format", "json", "--rerun", a}, {}, {}, 120000);
        QCOMPARE(r.err, QString());
        const QJsonObject first = parseArray(r.out)[0].toObject();
        const QJsonObject blank = question(first, "1")["behaviour"].toObject();
        // The fill-in verdict reports the disagreement; its text starts with the first run's
        // result.
        QCOMPARE(blank["verdict"].toString(), QStringLiteral("runs-disagree"));
        QVERIFY2(blank["text"].toString().startsWith(QStringLiteral("程序多次运行结果不一致：第1次：")),
                 qPrintable(blank["text"].toString()));
        const QJsonObject rerun = question(first, "3")["rerun"].toObject();
        QVERIFY2(rerun["flags"].toArray().contains(QStringLiteral("runs-disagree")),
                 qPrintable(QJsonDocument(rerun).toJson()));
        QVERIFY(rerun["flagText"].toString().contains(QStringLiteral("程序多次运行结果不一致：第1次：")));
    }

    // Checks the rerun notes in the text report and one exact CSV row with English headers.
    void textAndCsv()
    {
        const QString a = candidate(QStringLiteral("a"), QStringLiteral("    while (n != 0)"),
                                    QStringLiteral("    if (b > m) m = b;"), QString::fromLatin1(correctBody));
        const CliRun text = runCli({"grade", "--set", "4", "--bank", bankDir, "--rerun", a}, {}, {}, 120000);
        QCOMPARE(text.exitCode, 0);
        QVERIFY2(text.out.contains(QStringLiteral("运行检查 第1题 程序填空：程序运行结果与参考答案一致\n")),
                 qPrintable(text.out));
        QVERIFY2(text.out.contains(QStringLiteral("重新运行 第3题 程序设计 得分 40/40\n")),
                 qPrintable(text.out + text.err));
        QVERIFY(text.out.contains(QStringLiteral("注意：考生文件夹中没有结果文件OUT.DAT\n")));

        const CliRun csv =
            runCli({"grade", "--set", "4", "--bank", bankDir, "--rerun", "--format", "csv", "--csv-headers", "en", a},
                   {}, {}, 120000);
        QCOMPARE(csv.exitCode, 0);
        // The row reads: set 4; q1 0 (the key refuses "n != 0"); q2 30; q3 0 (no OUT.DAT); total
        // 30; points 0, 30, 0, 0; rerun 40 flagged missing; q1 behaviour same; isolation
        // bubblewrap; status ok; and the note on the missing result file.
        QCOMPARE(csv.out,
                 QStringLiteral("candidate,folder,set,q1,q2,q3,total,q1_p1,q2_p1,q3_p1,q3_p2,q3_rerun,q3_flags,"
                                "q1_behaviour,q2_behaviour,rerun_isolation,q3_rerun_reason,status,notes\n") +
                     "a," + a +
                     QStringLiteral(",4,0,30,0,30,0,30,0,0,40,missing,same,,bubblewrap,,ok,"
                                    "q3: result file not written\n"));
    }

    // Many candidates on two jobs come back in the order given.
    void orderKeptWithJobs()
    {
        QStringList folders;
        QStringList expected;
        for (int i = 0; i < 8; ++i) {
            // Candidates 0, 3 and 6 get an empty design body, so their rerun writes sum=0 and
            // max=0 and scores 0; the other five score 40.
            const bool right = i % 3 != 0;
            folders.append(candidate(QStringLiteral("c%1").arg(i), QStringLiteral("    while (n > 0)"),
                                     QStringLiteral("    if (b > m) m = b;"),
                                     right ? QString::fromLatin1(correctBody) : QString()));
            // Line answers are right (30 and 30) but no OUT.DAT is handed in, so every row has
            // exam total 60 and design points 0 and 0, and differs only in the rerun score.
            expected.append(QStringLiteral("c%1,").arg(i) + folders.last() +
                            QStringLiteral(",4,30,30,0,60,30,30,0,0,%1,missing,,,bubblewrap,,ok,"
                                           "q3: result file not written\n")
                                .arg(right ? 40 : 0));
        }
        const CliRun r = runCli(QStringList{"grade", "--set", "4", "--bank", bankDir, "--rerun", "--jobs", "2",
                                            "--format", "csv", "--csv-headers", "en"} +
                                    folders,
                                {}, {}, 180000);
        QCOMPARE(r.exitCode, 0);
        // Drops the header line; since every expected row ends in '\n', the trailing empty piece
        // of the split rejoins to the same final newline.
        QCOMPARE(r.out.split(QLatin1Char('\n')).mid(1).join(QLatin1Char('\n')), expected.join(QString()));
    }

    // Values --jobs must reject: zero, a word and a negative number.
    void badJobs_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("zero") << "0";
        QTest::newRow("text") << "two";
        QTest::newRow("negative") << "-1";
    }
    void badJobs()
    {
        QFETCH(QString, jobs);
        const CliRun r = runCli({"grade", "--set", "4", "--bank", bankDir, "--rerun", "--jobs", jobs, candidates});
        // A rejected option ends with status 2 and an error that names the option.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("--jobs")));
    }

    // Checks that a long batch reports progress on stderr every 200 candidates and still writes a
    // row for each.
    void progressLinesForLongBatches()
    {
        QStringList folders;
        for (int i = 0; i < 450; ++i) {
            // With 450 folders, progress lines are due after 200 and 400; none comes at 450, which
            // is not a multiple of 200.
            folders.append(candidates + QStringLiteral("/empty%1").arg(i)); // empty folders grade fast
            QVERIFY(QDir().mkpath(folders.last()));
        }
        const CliRun r = runCli(QStringList{"grade", "--set", "4", "--bank", bankDir, "--format", "csv"} + folders);
        const QStringList progress = r.err.split(QLatin1Char('\n')).filter(QStringLiteral("candidates done"));
        QCOMPARE(progress, QStringList({QStringLiteral("zelt-cli grade: 200 of 450 candidates done"),
                                        QStringLiteral("zelt-cli grade: 400 of 450 candidates done")}));
        // A header plus 450 rows gives 451 newlines.
        QCOMPARE(r.out.count(QLatin1Char('\n')), 451);
    }

    // Builds an HTML report for 13 candidates, checks its structure and escaping, then, when
    // chromium is installed, draws it and checks the screenshot.
    void htmlReport()
    {
        QStringList folders;
        for (int i = 0; i < 12; ++i) {
            // Odd i gets the key's fill-in line and even i "while (n)"; a multiple of 3 gets a
            // wrong "m = b;" correction line; a multiple of 4 hands in no OUT.DAT.
            folders.append(candidate(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')),
                                     i % 2 ? QStringLiteral("    while (n > 0)") : QStringLiteral("    while (n)"),
                                     i % 3 ? QStringLiteral("    if (b > m) m = b;") : QStringLiteral("    m = b;"),
                                     QString::fromLatin1(correctBody),
                                     i % 4 ? QStringLiteral("sum=22\r\nmax=9\r\n") : QString()));
        }
        // A folder name made of HTML tags, which the report must show as escaped text and not as
        // markup.
        folders.append(candidate(QStringLiteral("<script>alert(1)<script>"), QStringLiteral("    while (n > 0)"),
                                 QStringLiteral("    if (b > m) m = b;"), QString()));
        const QString page = env->root() + QStringLiteral("/report.html");
        const CliRun r = runCli(QStringList{"grade", "--set", "4", "--bank", bankDir, "--format", "html", "--out", page,
                                            "--rerun", "--jobs", "2"} +
                                    folders,
                                {}, {}, 180000);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.exitCode, 0);
        const QString html = QString::fromUtf8(TestEnv::readFile(page));
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        // The page must carry exactly two SVG charts.
        QCOMPARE(html.count(QStringLiteral("<svg")), 2);
        // Self-contained: nothing is loaded from anywhere.
        QVERIFY(!html.contains(QRegularExpression(QStringLiteral("(src|href)="))));
        QVERIFY(!html.contains(QStringLiteral("<script>alert")));
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;script&gt;")));
        // One table row per candidate: 12 plus the one with the tag name.
        QCOMPARE(html.count(QStringLiteral("<tr><td title=")), 13);
        QVERIFY(html.contains(QStringLiteral("第1处修改错误")));
        QVERIFY(html.contains(QStringLiteral("结果文件OUT.DAT不存在")));
        QVERIFY(html.contains(QStringLiteral("程序运行结果与参考答案一致")));
        QVERIFY(html.contains(QStringLiteral("class=\"sortable\"")));

        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        REQUIRE_OR_SKIP(!chromium.isEmpty(), "chromium is not installed: the page was checked, not drawn");
        const QString shot = env->root() + QStringLiteral("/report.png");
        QProcess p;
        // Draws the page headless at 1280 by 1600 into a PNG, with a profile folder inside the
        // test root and background networking off.
        p.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                           "--disable-background-networking", "--user-data-dir=" + env->root() + "/chromium",
                           "--screenshot=" + shot, "--window-size=1280,1600", QUrl::fromLocalFile(page).toString()});
        QVERIFY(p.waitForFinished(120000));
        // A PNG of the window's size; a page of text, tables and charts compresses to some tens of kilobytes,
        // an empty white one to very little.
        const QByteArray png = TestEnv::readFile(shot);
        // The first 8 bytes of every PNG are its fixed signature; when they are missing,
        // chromium's stderr is shown.
        QVERIFY2(png.startsWith("\x89PNG\r\n\x1a\n"), p.readAllStandardError().constData());
        // Reads a 4-byte big-endian unsigned number from the PNG at the given offset.
        const auto be32 = [&](int at) {
            return (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
                   (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
        };
        // The signature (8 bytes), the IHDR length (4) and type (4) come first, so the image width
        // lies at offset 16 and the height at 20.
        QCOMPARE(be32(16), 1280u);
        QCOMPARE(be32(20), 1600u);
        QVERIFY2(png.size() > 30000, qPrintable(QString::number(png.size())));
    }

    // An --out path under folders that do not exist must fail with status 1 and a "cannot write"
    // message.
    void outFileThatCannotBeWritten()
    {
        const QString a = candidate(QStringLiteral("a"), QStringLiteral("    while (n > 0)"),
                                    QStringLiteral("    if (b > m) m = b;"), QString());
        const CliRun r = runCli({"grade", "--set", "4", "--bank", bankDir, "--format", "csv", "--out",
                                 env->root() + QStringLiteral("/no/such/folder/x.csv"), a});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QStringLiteral("cannot write")));
    }

    // A PATH with the compiler but without bubblewrap: the sandbox cannot isolate.
    QProcessEnvironment withoutBubblewrap()
    {
        // A bin folder holding only a link to gcc, so the CLI finds the compiler but no
        // bubblewrap.
        const QString bin = env->root() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("gcc")), bin + QStringLiteral("/gcc"));
        // Starts from an empty environment: PATH is the only variable the CLI gets.
        QProcessEnvironment e;
        e.insert(QStringLiteral("PATH"), bin);
        return e;
    }

    // Without bubblewrap --rerun runs no program and says why; the grading goes on and the exit status is 1.
    void refusedWithoutBubblewrap()
    {
        const QString a =
            candidate(QStringLiteral("a"), QStringLiteral("    while (n > 0)"), QStringLiteral("    if (b > m) m = b;"),
                      QString::fromLatin1(correctBody), QStringLiteral("sum=22\r\nmax=9\r\n"));
        const CliRun r =
            runCli({"grade", "--set", "4", "--bank", bankDir, "--rerun", "--format", "csv", "--csv-headers", "en", a},
                   withoutBubblewrap());
        // The grade itself finishes, but the refused rerun makes the status 1.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--rerun runs no program")) &&
                     r.err.contains(QStringLiteral("bubblewrap")),
                 qPrintable(r.err));
        // No rerun columns are written; the exam scores stand: 30, 30 and 20 plus 20 from the
        // handed-in OUT.DAT, a total of 100.
        QCOMPARE(r.out, QStringLiteral("candidate,folder,set,q1,q2,q3,total,q1_p1,q2_p1,q3_p1,q3_p2,status,notes\n") +
                            "a," + a + QStringLiteral(",4,30,30,40,100,30,30,20,20,ok,\n"));
    }

    // With the option that names the risk the programs run, and every output says that they ran unisolated.
    void unisolatedRunsSaySo()
    {
        // Grades the same candidate in all four formats with the option that runs programs without
        // isolation, under a PATH with no bubblewrap.
        const QString a = candidate(QStringLiteral("a"), QStringLiteral("    while (n != 0)"),
                                    QStringLiteral("    if (b > m) m = b;"), QString::fromLatin1(correctBody));
        const QStringList base{"grade", "--set", "4", "--bank", bankDir, "--rerun", "--unsafe-run-unisolated"};
        const CliRun text = runCli(base + QStringList{a}, withoutBubblewrap(), {}, 120000);
        QCOMPARE(text.exitCode, 0);
        QVERIFY(text.err.contains(QStringLiteral("UNISOLATED")));
        QVERIFY2(text.out.contains(QStringLiteral("重新运行 第3题 程序设计 得分 40/40\n")),
                 qPrintable(text.out + text.err));
        QVERIFY2(text.out.contains(QStringLiteral("警告：程序未经隔离运行")), qPrintable(text.out));

        const CliRun csv =
            runCli(base + QStringList{"--format", "csv", "--csv-headers", "en", a}, withoutBubblewrap(), {}, 120000);
        QCOMPARE(csv.exitCode, 0);
        // The isolation column reads "none" where an isolated run writes "bubblewrap".
        QVERIFY2(csv.out.endsWith(QStringLiteral(",40,missing,same,,none,,ok,q3: result file not written\n")),
                 qPrintable(csv.out));

        const CliRun json = runCli(base + QStringList{"--format", "json", a}, withoutBubblewrap(), {}, 120000);
        const QJsonObject rerun = question(parseArray(json.out)[0].toObject(), "3")["rerun"].toObject();
        // toBool(true) turns an absent "isolated" key into true, so only an explicit false passes.
        QCOMPARE(rerun["isolated"].toBool(true), false);
        QVERIFY(rerun["protection"].toString().contains(QStringLiteral("未经隔离")));

        const QString page = env->root() + QStringLiteral("/report.html");
        const CliRun html =
            runCli(base + QStringList{"--format", "html", "--out", page, a}, withoutBubblewrap(), {}, 120000);
        QCOMPARE(html.exitCode, 0);
        // The HTML report marks the unisolated run with its own class.
        QVERIFY(QString::fromUtf8(TestEnv::readFile(page)).contains(QStringLiteral("class=\"unisolated\"")));

        // Without the risk the option changes nothing: the programs run isolated, as the outputs say.
        if (platform::sandbox::available() == platform::sandbox::Isolation::Namespaces) {
            // Run only where the sandbox reports namespaces: with bubblewrap on PATH the same
            // option still runs isolated.
            const CliRun isolated =
                runCli(base + QStringList{"--format", "csv", "--csv-headers", "en", a}, {}, {}, 120000);
            QVERIFY2(isolated.out.endsWith(QStringLiteral(",bubblewrap,,ok,q3: result file not written\n")),
                     qPrintable(isolated.out));
        }
    }

    // A design program that leaves a double-forked process in a session of its own, sleeping: it is gone when the
    // grade ends, isolated or not, for root and for an ordinary user.
    void leftProcessesEndWithTheGrade_data()
    {
        // Each row runs the grade either under bubblewrap or unisolated, and either as this user
        // or as nobody through setpriv.
        QTest::addColumn<bool>("bubblewrap");
        QTest::addColumn<bool>("ordinaryUser");
        QTest::newRow("bubblewrap, this user") << true << false;
        QTest::newRow("unisolated, this user") << false << false;
        QTest::newRow("bubblewrap, nobody") << true << true;
        QTest::newRow("unisolated, nobody") << false << true;
    }
    void leftProcessesEndWithTheGrade()
    {
        QFETCH(bool, bubblewrap);
        QFETCH(bool, ordinaryUser);
        // The bubblewrap rows need working namespaces; the nobody rows also need root and setpriv,
        // checked below.
        REQUIRE_OR_SKIP(!bubblewrap || platform::sandbox::available() == platform::sandbox::Isolation::Namespaces,
                        "bubblewrap cannot create its namespaces here");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        SKIP_UNLESS_USER(!ordinaryUser || ::geteuid() == 0, "needs root to run as nobody");
        REQUIRE_OR_SKIP(!ordinaryUser || !setpriv.isEmpty(), "needs setpriv to run as nobody");
        // A marker unique to this test run, such as "4321.1234567": the test's pid, then a
        // seven-digit number from 1000000 to 1999999.
        const QString token = QStringLiteral("%1.%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QRandomGenerator::global()->bounded(1000000) + 1000000);
        // The first child starts a new session, forks again and exits, so the grandchild sleeps
        // on, detached, with the marker as its argument; the parent goes on with the correct body,
        // without the "int i;" it already declared.
        const QString body =
            QStringLiteral("    int i;\r\n"
                           "    if (fork() == 0) { setsid(); if (fork() == 0) {\r\n"
                           "        execl(\"/bin/sleep\", \"sleep\", \"%1\", (char *)0); } _exit(0); }\r\n")
                .arg(token) +
            QString::fromLatin1(correctBody).replace(QStringLiteral("    int i;\r\n"), QString());
        const QString a = candidate(QStringLiteral("a"), QStringLiteral("    while (n > 0)"),
                                    QStringLiteral("    if (b > m) m = b;"), body);
        // The fork and exec declarations go before the function.
        QFile prog(a + QStringLiteral("/PROG1.C"));
        QVERIFY(prog.open(QIODevice::ReadOnly));
        // fork, setsid, execl and _exit need unistd.h, which is prepended before the program's own
        // includes.
        const QByteArray source = "#include <unistd.h>\r\n" + prog.readAll();
        prog.close();
        TestEnv::writeFile(a + QStringLiteral("/PROG1.C"), source);

        QStringList args{"grade", "--set", "4", "--bank", bankDir, "--rerun", "--format", "csv"};
        if (!bubblewrap) {
            args << "--unsafe-run-unisolated";
        }
        args << a;
        // The unisolated rows use the gcc-only PATH, so bubblewrap cannot be picked up by
        // accident.
        QProcessEnvironment e = bubblewrap ? QProcessEnvironment::systemEnvironment() : withoutBubblewrap();
        QProcess p;
        if (ordinaryUser) {
            // Everything the run needs is readable for others; the program's own files go to a folder nobody owns.
            for (QString d = a; d.size() > 1; d = QFileInfo(d).path()) {
                QFile::setPermissions(d, QFile::permissions(d) | QFile::ReadOther | QFile::ExeOther);
            }
            QFile::setPermissions(bankDir, QFile::permissions(bankDir) | QFile::ReadOther | QFile::ExeOther);
            // 0x6644 in Qt's permission flags is read and write for the owner and read for group
            // and others, so nobody can read the zip.
            QFile::setPermissions(bankDir + QStringLiteral("/TC004.zip"), QFile::Permissions(0x6644));
            const QString home = env->root() + QStringLiteral("/nobody");
            QDir().mkpath(home);
            // 65534 is the uid and gid setpriv switches to; the home made here belongs to it, so
            // the CLI can write its own files there.
            QVERIFY(::chown(QFile::encodeName(home).constData(), 65534, 65534) == 0);
            // HOME, TMPDIR, the app folder and the XDG folders all point at that home, so nothing
            // the CLI writes lands in a folder nobody cannot write.
            e.insert(QStringLiteral("HOME"), home);
            e.insert(QStringLiteral("TMPDIR"), home);
            e.insert(QStringLiteral("ZELT_APP_DIR"), home);
            e.insert(QStringLiteral("XDG_DATA_HOME"), home);
            e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
            p.setProcessEnvironment(e);
            // setpriv sets the real and effective ids to 65534 and drops supplementary groups
            // before it starts the CLI.
            p.start(setpriv, QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", ZELT_CLI_PATH} + args);
        } else {
            p.setProcessEnvironment(e);
            p.start(QStringLiteral(ZELT_CLI_PATH), args);
        }
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Same row as orderKeptWithJobs for a correct body: the rerun still scores 40 with the
        // fork code in front.
        QVERIFY2(out.contains(QStringLiteral(",4,30,30,0,60,30,30,0,0,40,missing,,,")),
                 qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
        QStringList left;
        // Scans every process in /proc for the marker; pid.toInt() > 0 skips entries that are not
        // numbers.
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &pid : pids) {
            QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
            // Any process still holding the marker is noted and killed at once, so a failing row
            // does not leave sleepers behind for later tests.
            if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(token.toUtf8())) {
                left.append(pid);
                ::kill(pid.toInt(), SIGKILL);
            }
        }
        // The grade passes only when no marked process is left after it ends.
        QCOMPARE(left, QStringList());
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(CliRerunTest)
#include "tst_cli_rerun.moc"
