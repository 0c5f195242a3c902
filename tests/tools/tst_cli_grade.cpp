#include "Checks.h"
#include "Cli.h"
#include "Require.h"
#include "TestEnv.h"

#include "grading/HandIn.h"
#include "grading/RerunVerdicts.h"
#include "grading/TcScoreClss.h"
#include "history/ExamRecording.h"
#include "paper/BankPacker.h"
#include "paper/BankSettings.h"
#include "paper/Paper.h"
#include "platform/Gbk.h"
#include "platform/RegularFile.h"
#include "review/Results.h"
#include "startup/ExamState.h"
#include "startup/Questions.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <QDir>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelt;

namespace
{

// The source files of a small set: blank 2 x 15, modi 1 x 30, prog 2 x 20.
QList<std::pair<QString, QString>> setSources()
{
    const QString ini = QStringLiteral("[blank]\r\ntm=blank\\tm.txt/\r\ntwj=blank\\twj\\B.C/\r\nda=blank\\da\\B.C/\r\n"
                                       "dfd=blank\\dfd.txt/\r\npx=blank\\px.txt/\r\n"
                                       "[modi]\r\ntm=modi\\tm.txt/\r\ntwj=modi\\twj\\M.C/\r\nda=modi\\da\\M.C/\r\n"
                                       "dfd=modi\\dfd.txt/\r\npx=modi\\px.txt/\r\n"
                                       "[prog]\r\ntm=prog\\tm.txt/\r\ntwj=prog\\twj\\P.C/\r\nda=prog\\da\\P.C/\r\n"
                                       "dfd=prog\\dfd.txt/\r\npx=prog\\px.txt/\r\n");
    return {
        {"Resource/download.ini", ini},
        {"blank/tm.txt", QStringLiteral("填空题")},
        {"blank/px.txt", QStringLiteral("填空评析")},
        {"blank/twj/B.C", "/***found***/\r\n___1___\r\n/***found***/\r\n___2___\r\n"},
        {"blank/da/B.C", "/***found***/\r\nx = 1;\r\n/***found***/\r\ny = 2;\r\n"},
        {"blank/dfd.txt", QStringLiteral("2@@@B.C@@@15@@@found@@@x=1;@@@第1处错误###"
                                         "2@@@B.C@@@15@@@found@@@y=2;@@@第2处错误")},
        {"modi/tm.txt", QStringLiteral("改错题")},
        {"modi/px.txt", QStringLiteral("改错评析")},
        {"modi/twj/M.C", "/***found***/\r\nreturn 1;\r\n"},
        {"modi/da/M.C", "/***found***/\r\nreturn 0;\r\n"},
        {"modi/dfd.txt", QStringLiteral("1@@@M.C@@@30@@@found@@@return@@0@@;@@@修改错误")},
        {"prog/tm.txt", QStringLiteral("设计题")},
        {"prog/px.txt", QStringLiteral("设计评析")},
        {"prog/twj/P.C", "int main(void) { return 0; }\r\n"},
        {"prog/da/P.C", "int main(void) { return 0; }\r\n"},
        {"prog/dfd.txt", QStringLiteral("OUT.DAT@@@20@@@s=6@@@和错误###OUT.DAT@@@20@@@m=3@@@最大值错误")},
    };
}

// The head of the CSV output with English headers for the small set: two fill-in points, one correction point, two
// design groups (after the byte-order mark, which reading standard output as UTF-8 takes away).
const QString csvHead =
    QStringLiteral("candidate,folder,set,q1,q2,q3,total,q1_p1,q1_p2,q2_p1,q3_p1,q3_p2,status,notes\n");

// Names, sizes, times and contents of every file below folder.
QStringList snapshot(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        out.append(path + QLatin1Char('|') + QString::number(fi.size()) + QLatin1Char('|') +
                   fi.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char('|') +
                   QString::fromLatin1(TestEnv::readFile(path).toHex()));
    }
    out.sort();
    return out;
}

} // namespace

class CliGradeTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<zelt::startup::ExamState> state; ///< the exam of the running test
    QString bankDir;
    QString perfect; // every point earned
    QString partial; // one blank point wrong
    QString empty;   // an existing empty folder
    QString missing; // no such folder

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        state = std::make_unique<zelt::startup::ExamState>();
        const QString src = env->root() + QStringLiteral("/src/TC003");
        for (const auto &[name, text] : setSources()) {
            TestEnv::writeUtf8(src + QLatin1Char('/') + name, text);
        }
        bankDir = env->root() + QStringLiteral("/bank");
        VERIFY_SUCCEEDS(paper::bank::packBank(src, bankDir + QStringLiteral("/TC003.zip")));

        const QString c = env->root() + QStringLiteral("/candidates");
        perfect = c + QStringLiteral("/perfect");
        TestEnv::writeGbk(perfect + "/B.C", "/*found*/\r\nx = 1;\r\n/*found*/\r\ny=2;\r\n");
        TestEnv::writeGbk(perfect + "/M.C", "/**found**/\r\n  return (0);\r\n");
        TestEnv::writeGbk(perfect + "/OUT.DAT", "m=3\r\ns=6\r\n");
        partial = c + QStringLiteral("/partial");
        TestEnv::writeGbk(partial + "/B.C", "/*found*/\r\nx = 1;\r\n/*found*/\r\ny = 3;\r\n");
        TestEnv::writeGbk(partial + "/M.C", "/**found**/\r\nreturn 0;\r\n");
        TestEnv::writeGbk(partial + "/OUT.DAT", "s=6\r\nm=4\r\n");
        empty = c + QStringLiteral("/empty");
        QDir().mkpath(empty);
        missing = c + QStringLiteral("/missing");
    }

    void cleanup() { env.reset(); }

    void text()
    {
        const QStringList before = snapshot(env->root() + QStringLiteral("/candidates"));
        const CliRun r = runCli({"grade", "--set", "3", "--bank", bankDir, perfect, partial, empty});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QString expected = QStringLiteral("考生文件夹：%1（第3套）\n"
                                                "第1题 程序填空 得分 30/30\n"
                                                "第2题 程序修改 得分 30/30\n"
                                                "第3题 程序设计 得分 40/40\n"
                                                "总分 100/100\n"
                                                "\n"
                                                "考生文件夹：%2（第3套）\n"
                                                "第1题 程序填空 得分 15/30\n"
                                                "第2处错误\n"
                                                "您做的答案是：  y = 3;\n"
                                                "正确的答案是：  y = 2;\n"
                                                "第2题 程序修改 得分 30/30\n"
                                                "第3题 程序设计 得分 20/40\n"
                                                "最大值错误\n"
                                                "应写出的结果：  m=「3」\n"
                                                "程序写出的是：  m=「4」\n"
                                                "（第3个字符起不同）\n"
                                                "总分 65/100\n"
                                                "\n"
                                                "考生文件夹：%3（第3套）\n"
                                                "第1题 程序填空 得分 0/30\n"
                                                "空答案的原因：考生文件夹中没有B.C\n"
                                                "第1处错误\n"
                                                "您做的答案是：  \n"
                                                "正确的答案是：  x = 1;\n"
                                                "第2处错误\n"
                                                "您做的答案是：  \n"
                                                "正确的答案是：  y = 2;\n"
                                                "第2题 程序修改 得分 0/30\n"
                                                "空答案的原因：考生文件夹中没有M.C\n"
                                                "修改错误\n"
                                                "您做的答案是：  \n"
                                                "正确的答案是：  return 0;\n"
                                                "第3题 程序设计 得分 0/40\n"
                                                "空答案的原因：考生文件夹中没有P.C\n"
                                                "结果文件OUT.DAT不存在\n"
                                                "总分 0/100\n")
                                     .arg(perfect, partial, empty);
        QCOMPARE(r.out, expected);
        // Grading reads the candidates' folders only.
        QCOMPARE(snapshot(env->root() + QStringLiteral("/candidates")), before);
    }

    void json()
    {
        const CliRun r = runCli({"grade", "--format", "json", "--bank", bankDir, "--set", "3", partial, perfect});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isArray());
        const QJsonArray all = doc.array();
        QCOMPARE(all.size(), 2);

        const QJsonObject first = all[0].toObject();
        QCOMPARE(first["folder"].toString(), partial);
        QCOMPARE(first["set"].toInt(), 3);
        QCOMPARE(first["total"].toInt(), 65);
        const QJsonArray q = first["questions"].toArray();
        QCOMPARE(q.size(), 3);
        const QList<std::pair<QString, int>> marks{{"1", 30}, {"2", 30}, {"3", 40}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(q[i].toObject()["number"].toString(), marks[i].first);
            QCOMPARE(q[i].toObject()["full"].toInt(), marks[i].second);
        }
        const QJsonObject blank = q[0].toObject();
        QCOMPARE(blank["score"].toInt(), 15);
        QCOMPARE(blank["errors"].toArray(), (QJsonArray{"", QStringLiteral("第2处错误")}));
        QCOMPARE(blank["answers"].toArray(), (QJsonArray{"x = 1;", "y = 3;"}));
        QCOMPARE(blank["keys"].toArray(), (QJsonArray{"x = 1;", "y = 2;"}));
        const QJsonObject modi = q[1].toObject();
        QCOMPARE(modi["score"].toInt(), 30);
        QCOMPARE(modi["answers"].toArray(), QJsonArray{"return 0;"});
        const QJsonObject prog = q[2].toObject();
        QCOMPARE(prog["score"].toInt(), 20);
        QCOMPARE(prog["errors"].toArray(), (QJsonArray{"", QStringLiteral("最大值错误")}));
        // The design question has no answer or key lines: none of question 2's are repeated.
        QCOMPARE(prog["answers"].toArray(), QJsonArray());
        QCOMPARE(prog["keys"].toArray(), QJsonArray());

        QCOMPARE(all[1].toObject()["folder"].toString(), perfect);
        QCOMPARE(all[1].toObject()["total"].toInt(), 100);
    }

    void csv()
    {
        // A folder name with a comma and a quote is quoted; relative folders are taken from the working folder.
        const QString odd = env->root() + QStringLiteral("/candidates/a,b\"c");
        QDir().rename(perfect, odd);
        const CliRun r = runCli(
            {"grade", "--set=3", "--bank=" + bankDir, "--format=csv", "--csv-headers=en", "candidates/partial", odd},
            QProcessEnvironment(), env->root());
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QString quoted = odd;
        quoted.replace("\"", "\"\"");
        QCOMPARE(r.out, csvHead + QStringLiteral("partial,candidates/partial,3,15,30,20,65,15,0,30,20,0,ok,\n"
                                                 "\"a,b\"\"c\",\"%1\",3,30,30,40,100,15,15,30,20,20,ok,\n")
                                      .arg(quoted));
    }

    // The exam total follows the results window's 16-bit rule: marks whose sum leaves 16 bits give no total.
    void totalOutsideSixteenBits()
    {
        const QString src = env->root() + QStringLiteral("/src/TC004");
        for (auto [name, text] : setSources()) {
            if (name == QLatin1String("blank/dfd.txt")) {
                text.replace(QStringLiteral("@@@15@@@"), QStringLiteral("@@@15000@@@"));
            } else if (name == QLatin1String("modi/dfd.txt")) {
                text.replace(QStringLiteral("@@@30@@@"), QStringLiteral("@@@20000@@@"));
            }
            TestEnv::writeUtf8(src + QLatin1Char('/') + name, text);
        }
        VERIFY_SUCCEEDS(paper::bank::packBank(src, bankDir + QStringLiteral("/TC004.zip")));
        // perfect: 30000 + 20000 leaves 16 bits; partial: 15000 + 20000 + 20 does too; empty: 0.
        const CliRun csv = runCli({"grade", "--set", "4", "--bank", bankDir, "--format", "csv", "--csv-headers", "en",
                                   perfect, partial, empty});
        QCOMPARE(csv.exitCode, 0);
        QCOMPARE(csv.out, csvHead + QStringLiteral("perfect,%1,4,30000,20000,40,,15000,15000,20000,20,20,ok,\n"
                                                   "partial,%2,4,15000,20000,20,,15000,0,20000,20,0,ok,\n"
                                                   "empty,%3,4,0,0,0,0,0,0,0,0,0,ok,"
                                                   "q1: file missing; q2: file missing; q3: file missing\n")
                                        .arg(perfect, partial, empty));
        const CliRun text = runCli({"grade", "--set", "4", "--bank", bankDir, perfect});
        QVERIFY2(text.out.endsWith(QStringLiteral("总分 –/100\n")), qPrintable(text.out));
        const CliRun json = runCli({"grade", "--set", "4", "--bank", bankDir, "--format", "json", perfect, empty});
        const QJsonArray all = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(all.size(), 2);
        QVERIFY(all[0].toObject()["total"].isNull());
        QCOMPARE(all[1].toObject()["total"].toInt(-1), 0);
        const CliRun html = runCli({"grade", "--set", "4", "--bank", bankDir, "--format", "html", perfect});
        QCOMPARE(html.exitCode, 0);
        QVERIFY(html.out.contains(QStringLiteral("data-v=\"-1\">–</td>")));
    }

    void missingFolder()
    {
        const CliRun r = runCli(
            {"grade", "--set", "3", "--bank", bankDir, "--format", "csv", "--csv-headers", "en", missing, partial});
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(r.out, csvHead + QStringLiteral("missing,%1,3,0,0,0,0,0,0,0,0,0,missing folder,\n"
                                                 "partial,%2,3,15,30,20,65,15,0,30,20,0,ok,\n")
                                      .arg(missing, partial));
        QVERIFY2(r.err.contains(missing), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!QFileInfo::exists(missing));
    }

    // Several threads grade a large class to the same output, errors and exit status as one, also into a file.
    void jobsGiveTheSameOutput()
    {
        QStringList folders;
        for (int i = 0; i < 63; ++i) {
            folders << perfect << partial << empty << missing;
        }
        const auto withoutProgress = [](const QString &err) {
            QStringList lines = err.split(QLatin1Char('\n'));
            lines.removeIf([](const QString &l) { return l.contains(QLatin1String("candidates done")); });
            return lines;
        };
        for (const QString format : {"csv", "text"}) {
            const QStringList args =
                QStringList{"grade", "--set", "3", "--bank", bankDir, "--format", format} + folders;
            const CliRun one = runCli(args);
            const CliRun three = runCli(QStringList(args) << "--jobs"
                                                          << "3");
            QCOMPARE(one.exitCode, 4);
            QCOMPARE(three.exitCode, one.exitCode);
            QCOMPARE(three.out, one.out);
            QCOMPARE(withoutProgress(three.err), withoutProgress(one.err));
            QCOMPARE(one.err.count(QStringLiteral("no such folder")), 63);
        }
        const QString file = env->root() + QStringLiteral("/out.csv");
        const QStringList args = QStringList{"grade", "--set", "3", "--bank", bankDir, "--format", "csv"} + folders;
        const CliRun toFile = runCli(QStringList(args) << "--jobs"
                                                       << "2"
                                                       << "--out" << file);
        QCOMPARE(toFile.exitCode, 4);
        QCOMPARE(QString::fromUtf8(TestEnv::readFile(file)), runCli(args).out);
    }

    // A folder that cannot be graded as the candidate left it: named on standard error, marked in every output
    // format, exit status 4; never a wait, whatever stands in place of a file.
    void unreadableFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");  // json "status"
        QTest::addColumn<QString>("problem"); // the text line and the report's mark; "" when none
        QTest::addColumn<QString>("reason");  // json "reason", on stderr after the folder
        QTest::addColumn<int>("total");
        const QString larger = QStringLiteral("larger than %1 bytes").arg(platform::maxReadBytes);
        QTest::newRow("missing folder") << "missing"
                                        << "missing folder" << QStringLiteral("考生文件夹不存在，按空文件夹评分")
                                        << "no such folder, graded as an empty one" << 0;
        QTest::newRow("OUT.DAT a link to /dev/zero")
            << "zero"
            << "unreadable file" << QStringLiteral("无法读取OUT.DAT：链接指向文件夹以外")
            << "cannot read OUT.DAT: a link that leads out of its folder" << 60;
        QTest::newRow("FIFO as a candidate file") << "fifo"
                                                  << "unreadable file" << QStringLiteral("无法读取B.C：不是普通文件")
                                                  << "cannot read B.C: not a regular file" << 70;
        QTest::newRow("OUT.DAT too large")
            << "big"
            << "unreadable file"
            << QStringLiteral("无法读取OUT.DAT：文件过大（超过%1字节）").arg(platform::maxReadBytes)
            << "cannot read OUT.DAT: " + larger << 60;
        QTest::newRow("OUT.DAT a link out of the folder")
            << "outside"
            << "unreadable file" << QStringLiteral("无法读取OUT.DAT：链接指向文件夹以外")
            << "cannot read OUT.DAT: a link that leads out of its folder" << 60;
        QTest::newRow("unreadable file") << "denied"
                                         << "unreadable file" << QStringLiteral("无法读取M.C：没有权限")
                                         << "cannot read M.C: permission denied" << 70;
        QTest::newRow("OUT.DAT not written") << "notWritten"
                                             << "ok" << QString() << QString() << 60;
    }
    void unreadableFolders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(QString, problem);
        QFETCH(QString, reason);
        QFETCH(int, total);
        SKIP_UNLESS_USER(kind != "denied" || ::geteuid() != 0, "runs as root, who may read any file");
        QString folder = perfect;
        if (kind == "missing") {
            folder = missing;
        } else if (kind == "zero") {
            QVERIFY(QFile::remove(perfect + "/OUT.DAT"));
            QVERIFY(QFile::link("/dev/zero", perfect + "/OUT.DAT"));
        } else if (kind == "fifo") {
            QVERIFY(QFile::remove(perfect + "/B.C"));
            QCOMPARE(::mkfifo(QFile::encodeName(perfect + "/B.C").constData(), 0600), 0);
        } else if (kind == "big") {
            QFile big(perfect + "/OUT.DAT");
            QVERIFY(big.open(QIODevice::Append));
            QVERIFY(big.resize(platform::maxReadBytes + 1));
        } else if (kind == "outside") {
            QVERIFY(QFile::rename(perfect + "/OUT.DAT", env->root() + "/OUT.DAT"));
            QVERIFY(QFile::link(env->root() + "/OUT.DAT", perfect + "/OUT.DAT"));
        } else if (kind == "denied") {
            QVERIFY(QFile::setPermissions(perfect + "/M.C", QFileDevice::Permissions()));
        } else if (kind == "notWritten") {
            QVERIFY(QFile::remove(perfect + "/OUT.DAT"));
        }
        const bool ok = problem.isEmpty();
        const int exitCode = ok ? 0 : 4;
        // Each format after the other; the folder comes second, after an ordinary one.
        QElapsedTimer clock;
        clock.start();

        const CliRun text = runCli({"grade", "--set", "3", "--bank", bankDir, partial, folder});
        QVERIFY2(clock.elapsed() < 20000, "grading must not wait or read without end");
        QCOMPARE(text.exitCode, exitCode);
        QCOMPARE(text.err, ok ? QString() : QStringLiteral("zelt-cli grade: ") + folder + ": " + reason + "\n");
        const QString head = QStringLiteral("考生文件夹：%1（第3套）\n").arg(folder);
        QVERIFY2(
            text.out.contains(ok ? head + QStringLiteral("第1题") : head + QStringLiteral("！") + problem + "\n第1题"),
            qPrintable(text.out));
        QVERIFY(text.out.endsWith(QStringLiteral("总分 %1/100\n").arg(total)));
        QCOMPARE(text.out.count(QStringLiteral("！")), ok ? 0 : 1);

        const CliRun json = runCli({"grade", "--set", "3", "--bank", bankDir, "--format", "json", partial, folder});
        QCOMPARE(json.exitCode, exitCode);
        QCOMPARE(json.err, text.err);
        const QJsonArray all = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].toObject()["status"].toString(), QStringLiteral("ok"));
        QVERIFY(!all[0].toObject().contains("reason"));
        const QJsonObject graded = all[1].toObject();
        QCOMPARE(graded["status"].toString(), status);
        QCOMPARE(graded["reason"].toString(), reason);
        QCOMPARE(graded.contains("reason"), !ok);
        QCOMPARE(graded["total"].toInt(), total);
        const bool fileProblem = status == QLatin1String("unreadable file");
        QCOMPARE(graded.contains("unreadable"), fileProblem);
        if (fileProblem) {
            const QJsonObject file = graded["unreadable"].toArray().first().toObject();
            QCOMPARE("cannot read " + file["file"].toString() + ": " + file["reason"].toString(), reason);
        }

        const CliRun csv = runCli(
            {"grade", "--set", "3", "--bank", bankDir, "--format", "csv", "--csv-headers", "en", partial, folder});
        QCOMPARE(csv.exitCode, exitCode);
        const QStringList rows = csv.out.split('\n');
        QCOMPARE(rows.value(1), "partial," + partial + ",3,15,30,20,65,15,0,30,20,0,ok,");
        const QStringList cells = rows.value(2).split(QLatin1Char(','));
        QCOMPARE(cells.value(1), folder);
        QCOMPARE(cells.value(2), QStringLiteral("3"));
        QCOMPARE(cells.value(6), QString::number(total));
        const QString statusCell = fileProblem ? status + ": " + reason : status;
        QCOMPARE(cells.value(12), statusCell);

        const CliRun html = runCli({"grade", "--set", "3", "--bank", bankDir, "--format", "html", partial, folder});
        QCOMPARE(html.exitCode, exitCode);
        QCOMPARE(html.out.count(QStringLiteral("<tr class=\"problem\">")), ok ? 0 : 1);
        if (!ok) {
            QVERIFY2(html.out.contains(QStringLiteral("<span class=\"problem\">！") + problem.toHtmlEscaped() +
                                       QStringLiteral("</span>")),
                     qPrintable(html.out));
        }
    }

    // A file among the folders is no candidate: it is skipped with a message (exit status 4) and has no place in
    // the output; folders given with doubled or trailing separators are shown, and their files named, with one.
    void fileAmongFoldersSkipped()
    {
        const QString file = perfect + QStringLiteral("/B.C");
        const QString doubled = env->root() + QStringLiteral("/candidates//partial/");
        QFile big(perfect + QStringLiteral("/OUT.DAT"));
        QVERIFY(big.open(QIODevice::Append));
        QVERIFY(big.resize(platform::maxReadBytes + 1));
        big.close();
        for (const QString format : {"text", "json", "csv", "html"}) {
            const CliRun r = runCli({"grade", "--set", "3", "--bank", bankDir, "--format", format, file, doubled,
                                     perfect + QStringLiteral("/")});
            QCOMPARE(r.exitCode, 4);
            QCOMPARE(r.err, QStringLiteral("zelt-cli grade: %1: not a folder, skipped\n"
                                           "zelt-cli grade: %2: cannot read OUT.DAT: larger than %3 bytes\n")
                                .arg(file, perfect)
                                .arg(platform::maxReadBytes));
            QVERIFY2(r.out.contains(partial) && !r.out.contains(QStringLiteral("candidates//")) &&
                         !r.out.contains(perfect + QStringLiteral("/")) && !r.out.contains(QStringLiteral("\\OUT")),
                     qPrintable(r.out));
            QVERIFY2(!r.out.contains(file), qPrintable(r.out));
            if (format == QLatin1String("json")) {
                QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 2);
            } else if (format == QLatin1String("csv")) {
                QCOMPARE(r.out.count(QLatin1Char('\n')), 3);
            }
        }
    }

    void helpNamesTheExitStatuses()
    {
        const CliRun r = runCli({"grade", "--help"});
        QCOMPARE(r.exitCode, 0);
        for (const QString &line :
             {QStringLiteral("  0  every FOLDER was graded\n"), QStringLiteral("  2  wrong arguments\n"),
              QStringLiteral("  3  the set could not be opened"),
              QStringLiteral("  4  a FOLDER is missing, is not a folder, or holds a file that "
                             "could not be read"),
              QStringLiteral("  5  a FOLDER holds hand-out files of another set")}) {
            QVERIFY2(r.out.contains(line), qPrintable(r.out));
        }
        QVERIFY(r.out.contains(QStringLiteral("leading zeros")));
    }

    void defaultBank()
    {
        // Without --bank the set comes from the application folder's Resource folder.
        QVERIFY(QDir().mkpath(env->appDir() + "/Resource"));
        QVERIFY(QFile::copy(bankDir + "/TC003.zip", env->appDir() + "/Resource/TC003.zip"));
        const CliRun r = runCli({"grade", "--set", "3", "--format", "csv", "--csv-headers", "en", perfect});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.endsWith(",3,30,30,40,100,15,15,30,20,20,ok,\n"));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{"grade"};
        QTest::newRow("no set") << QStringList{"grade", "folder"};
        QTest::newRow("set 0") << QStringList{"grade", "--set", "0", "folder"};
        QTest::newRow("set 11") << QStringList{"grade", "--set", "11", "folder"};
        QTest::newRow("set word") << QStringList{"grade", "--set", "three", "folder"};
        QTest::newRow("set fraction") << QStringList{"grade", "--set", "2.5", "folder"};
        QTest::newRow("set with sign") << QStringList{"grade", "--set", "+3", "folder"};
        QTest::newRow("set with blank") << QStringList{"grade", "--set", " 3", "folder"};
        QTest::newRow("set in hex") << QStringList{"grade", "--set", "0x3", "folder"};
        QTest::newRow("set zeros") << QStringList{"grade", "--set", "000", "folder"};
        QTest::newRow("set 010 is ten, 0100 is not") << QStringList{"grade", "--set", "0100", "folder"};
        QTest::newRow("set full-width digit") << QStringList{"grade", "--set", QStringLiteral("３"), "folder"};
        QTest::newRow("set without value") << QStringList{"grade", "folder", "--set"};
        QTest::newRow("no folders") << QStringList{"grade", "--set", "3"};
        QTest::newRow("unknown format") << QStringList{"grade", "--set", "3", "--format", "xml", "folder"};
        QTest::newRow("unknown option") << QStringList{"grade", "--set", "3", "--verbose", "folder"};
        QTest::newRow("short option") << QStringList{"grade", "-s", "3", "folder"};
        QTest::newRow("empty bank") << QStringList{"grade", "--set", "3", "--bank=", "folder"};
    }

    void usage()
    {
        QFETCH(QStringList, args);
        const CliRun r = runCli(args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(
                     "usage: zelt-cli grade --set N [--bank DIR] [--format text|json|csv|html] [--csv-headers zh|en] "
                     "[--out FILE] [--rerun [--unsafe-run-unisolated]] [--jobs N] FOLDER..."),
                 qPrintable(r.err));
    }

    void setUnavailable_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("reason");
        QTest::newRow("missing archive") << "none"
                                         << "" << int(paper::SetOpenError::MissingArchive);
        QTest::newRow("wrong password") << "packed"
                                        << "not-the-password" << int(paper::SetOpenError::WrongPassword);
        QTest::newRow("not an archive") << "garbage"
                                        << "" << int(paper::SetOpenError::DamagedArchive);
        QTest::newRow("no marker text") << "no-marker"
                                        << "" << int(paper::SetOpenError::MarkerFailed);
        QTest::newRow("no index file") << "no-index"
                                       << "" << int(paper::SetOpenError::NoIndex);
        QTest::newRow("unsafe entry") << "unsafe"
                                      << "" << int(paper::SetOpenError::Refused);
    }

    void setUnavailable()
    {
        QFETCH(QString, archive);
        QFETCH(QString, password);
        QFETCH(int, reason);
        const QString other = env->root() + QStringLiteral("/other");
        const QString zip = other + QStringLiteral("/TC003.zip");
        QDir().mkpath(other);
        auto entry = [](const QString &name, const QByteArray &data) {
            paper::bank::ZipItem item;
            item.name = name.toLatin1();
            item.content = data;
            return item;
        };
        QList<paper::bank::ZipItem> items;
        for (const auto &[name, text] : setSources()) {
            items.append(entry(name, platform::gbk::encode(text)));
        }
        if (archive == "packed") {
            QVERIFY(QFile::copy(bankDir + "/TC003.zip", zip));
        } else if (archive == "garbage") {
            TestEnv::writeFile(zip, "this is not a zip archive");
        } else if (archive == "no-marker") {
            items.append(entry("Resource/ZELT_FREE.log", "no marker here"));
            VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, paper::bank::archivePassword(), true));
        } else if (archive == "unsafe") {
            items.append(entry("Resource/ZELT_FREE.log", paper::bank::markerText().toLatin1()));
            items.append(entry("../evil.txt", "outside"));
            VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, paper::bank::archivePassword(), true));
        } else if (archive == "no-index") {
            items.removeFirst();
            items.append(entry("Resource/ZELT_FREE.log", paper::bank::markerText().toLatin1()));
            VERIFY_SUCCEEDS(paper::bank::writeZip(zip, items, paper::bank::archivePassword(), true));
        }
        QProcessEnvironment extra;
        if (!password.isEmpty()) {
            extra.insert("ZELT_BANK_PASSWORD", password);
        }
        const CliRun r = runCli({"grade", "--set", "3", "--bank", other, perfect}, extra);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.out, QString());
        // The reason first, then what the extraction said about it, if anything.
        const QString reasonText = QStringLiteral("zelt-cli grade: cannot open set 3 in %1: ").arg(other) +
                                   paper::describe(paper::SetOpenError(reason));
        QVERIFY2(r.err == reasonText + QLatin1Char('\n') || r.err.startsWith(reasonText + QStringLiteral(": ")),
                 qPrintable(r.err));
        QVERIFY(r.err.endsWith(QLatin1Char('\n')));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        if (archive == "unsafe") {
            // A refused entry is not reported as a damaged archive, and the entry is named.
            QVERIFY2(r.err.contains(QStringLiteral("../evil.txt")), qPrintable(r.err));
            QVERIFY(!r.err.contains(paper::describe(paper::SetOpenError::DamagedArchive)));
        }
    }

    // Whether a scoring point was earned has one answer in every room: the results page, the history, the rerun and
    // the report. The fixture's fill-in points have no error text: point 1 is matched but worth 0 marks, point 2 is
    // missed and scores 0. Neither marks nor error text tell them apart; only what grading recorded does.
    void earnedHasOneAnswer_data()
    {
        QTest::addColumn<int>("point"); // from 0
        QTest::addColumn<bool>("earned");
        QTest::newRow("matched, 0 marks, no error text") << 0 << true;
        QTest::newRow("missed, 0 marks, no error text") << 1 << false;
    }

    void earnedHasOneAnswer()
    {
        QFETCH(int, point);
        QFETCH(bool, earned);
        const QString src = env->root() + QStringLiteral("/src/TC006");
        for (auto [name, text] : setSources()) {
            if (name == QLatin1String("blank/dfd.txt")) {
                text = QStringLiteral("2@@@B.C@@@0@@@found@@@x=1;@@@###2@@@B.C@@@15@@@found@@@y=2;@@@");
            }
            TestEnv::writeUtf8(src + QLatin1Char('/') + name, text);
        }
        VERIFY_SUCCEEDS(paper::bank::packBank(src, bankDir + QStringLiteral("/TC006.zip")));
        QVERIFY(paper::openSetForTool(*state, 6, bankDir, env->root() + QStringLiteral("/unpack")).ok());
        const grading::GradedPaper paper = grading::GradePaper(*state, partial); // B.C: "x = 1;", "y = 3;"
        QVERIFY(paper.complete());
        const grading::TcScoreClss &record = *paper.records[0];
        QCOMPARE(record.PrsScore(), qint16(0));
        QCOMPARE(record.ErrorStr(), (QStringList{"", ""}));
        QCOMPARE(record.PointScores(), (QList<qint16>{0, 0}));
        QCOMPARE(record.earned(point), earned);

        // The results page: a missed point shows the candidate's line beside the correct one, and its page is one
        // with missed points (the window opens on it).
        const QString written = QStringLiteral("您做的答案是：  ") + record.OriError().value(point);
        QCOMPARE(review::ErrorInformation(record).contains(written), !earned);
        review::ResultsPages pages(paper.records);
        QCOMPARE(pages.Open().missed, true); // point 2 is missed on page 1 in every row
        grading::TcScoreClss alone = record;
        QList<bool> only{true, true};
        only[point] = earned;
        alone.setPointEarned(only);
        QCOMPARE(review::HasMissedPoints(alone), !earned);

        // The history: the point it stores.
        const QList<history::PointRecord> stored = history::pointRecords(1, record);
        QCOMPARE(stored.size(), qsizetype(2));
        QCOMPARE(stored[point].earned, earned);

        // The rerun: the answers it checks the candidate's program by.
        QCOMPARE(grading::runner::lineAnswers(record).earned.value(point), earned);

        // The report: the question's missed points and each point's row.
        const CliRun html = runCli({"grade", "--set", "6", "--bank", bankDir, "--format", "html", partial});
        QCOMPARE(html.exitCode, 0);
        QVERIFY2(html.out.contains(QStringLiteral("<td class=\"n\">30</td><td>第2处</td>")), qPrintable(html.out));
        const QString row = QStringLiteral("<tr class=\"point%1\"><td>第1题</td><td class=\"n\">%2</td>")
                                .arg(earned ? QString() : QStringLiteral(" missed"))
                                .arg(point + 1);
        QVERIFY2(html.out.contains(row), qPrintable(html.out));
    }

    void textIsTheResultsPage()
    {
        // A set whose correction error text runs over two lines.
        const QString src = env->root() + QStringLiteral("/src/TC005");
        for (auto [name, text] : setSources()) {
            if (name == QLatin1String("modi/dfd.txt")) {
                text = QStringLiteral("1@@@M.C@@@30@@@found@@@return@@0@@;@@@修改错误\r\n请检查返回值");
            }
            TestEnv::writeUtf8(src + QLatin1Char('/') + name, text);
        }
        VERIFY_SUCCEEDS(paper::bank::packBank(src, bankDir + QStringLiteral("/TC005.zip")));
        const CliRun r = runCli({"grade", "--set", "5", "--bank", bankDir, partial});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());

        // The same folder graded here: each question's lines are the results window's page text.
        QVERIFY(paper::openSetForTool(*state, 5, bankDir, env->root() + QStringLiteral("/unpack")).ok());
        const grading::GradedPaper paper = grading::GradePaper(*state, partial);
        QString expected = QStringLiteral("考生文件夹：%1（第5套）\n").arg(partial);
        for (std::size_t i = 0; i < startup::questions().size(); ++i) {
            const startup::QuestionInfo &q = startup::questions()[i];
            const grading::TcScoreClss &record = *paper.records[i];
            expected += QStringLiteral("第%1题 %2 得分 %3/%4\n")
                            .arg(q.Number(), q.TypeName())
                            .arg(record.PrsScore())
                            .arg(record.PrsFullScore());
            expected += review::ErrorInformation(record).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        expected += QStringLiteral("总分 %1/100\n").arg(*review::ExamTotal(paper));
        QCOMPARE(r.out, expected);
        QCOMPARE(r.out, QStringLiteral("考生文件夹：%1（第5套）\n"
                                       "第1题 程序填空 得分 15/30\n"
                                       "第2处错误\n"
                                       "您做的答案是：  y = 3;\n"
                                       "正确的答案是：  y = 2;\n"
                                       "第2题 程序修改 得分 30/30\n"
                                       "第3题 程序设计 得分 20/40\n"
                                       "最大值错误\n"
                                       "应写出的结果：  m=「3」\n"
                                       "程序写出的是：  m=「4」\n"
                                       "（第3个字符起不同）\n"
                                       "总分 65/100\n")
                            .arg(partial));

        // The empty candidate misses the correction point: its two-line error text stands as the window shows it.
        const CliRun e = runCli({"grade", "--set", "5", "--bank", bankDir, empty});
        QCOMPARE(e.exitCode, 0);
        QVERIFY2(e.out.contains(QStringLiteral("第2题 程序修改 得分 0/30\n"
                                               "空答案的原因：考生文件夹中没有M.C\n"
                                               "修改错误\n请检查返回值\n"
                                               "您做的答案是：  \n"
                                               "正确的答案是：  return 0;\n"
                                               "第3题")),
                 qPrintable(e.out));
    }

    void setNumberForms_data()
    {
        QTest::addColumn<QString>("set");
        QTest::newRow("plain") << "3";
        QTest::newRow("one leading zero") << "03";
        QTest::newRow("several leading zeros") << "0003";
    }
    void setNumberForms()
    {
        QFETCH(QString, set);
        const CliRun r =
            runCli({"grade", "--set", set, "--bank", bankDir, "--format", "csv", "--csv-headers", "en", perfect});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, csvHead + QStringLiteral("perfect,%1,3,30,30,40,100,15,15,30,20,20,ok,\n").arg(perfect));
    }

    void setNumberNamesTheArchive()
    {
        const CliRun r =
            runCli({"grade", "--set", "03", "--bank", bankDir, "--format", "csv", "--csv-headers", "en", perfect});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, csvHead + QStringLiteral("perfect,%1,3,30,30,40,100,15,15,30,20,20,ok,\n").arg(perfect));
        const CliRun r4 = runCli({"grade", "--set", "4", "--bank", bankDir, perfect});
        QCOMPARE(r4.exitCode, 3);
        QVERIFY(r4.err.contains(paper::describe(paper::SetOpenError::MissingArchive)));
    }

    // A candidate folder named in GBK bytes (as unpacked from a Windows archive) is graded and shown decoded.
    void gbkFolderName()
    {
        const QByteArray name("\xD5\xC5\xC8\xFD"); // 张三 in GBK, no UTF-8
        const QByteArray folder = QFile::encodeName(env->root()) + "/candidates/" + name;
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        for (const QString &file : {QStringLiteral("B.C"), QStringLiteral("M.C"), QStringLiteral("OUT.DAT")}) {
            QVERIFY(QFile::copy(perfect + QLatin1Char('/') + file, QFile::decodeName(folder + '/') + file) ||
                    ::link(QFile::encodeName(perfect + QLatin1Char('/') + file).constData(),
                           (folder + '/' + QFile::encodeName(file)).constData()) == 0);
        }
        // The name goes to the program as bytes, through the shell.
        QProcess p;
        p.setWorkingDirectory(env->root() + QStringLiteral("/candidates"));
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                            QStringLiteral("exec \"$0\" grade --set 3 --bank \"$1\" --format json "
                                                           "\"$(printf '\\325\\305\\310\\375')\""),
                                            QStringLiteral(ZELT_CLI_PATH), bankDir});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(err, QString());
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray all = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].toObject()["folder"].toString(), QStringLiteral("张三"));
        QCOMPARE(all[0].toObject()["total"].toInt(), 100);
        QCOMPARE(all[0].toObject()["status"].toString(), QStringLiteral("ok"));
    }

    // Cells a spreadsheet would take for a formula are kept as text.
    void csvFormulasQuoted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");     // the folder as given, in one separator between names
        QTest::addColumn<QString>("nameCell"); // its last part
        QTest::newRow("=") << "=1+2"
                           << "\"'=1+2\""
                           << "\"'=1+2\"";
        QTest::newRow("+") << "+A1"
                           << "\"'+A1\""
                           << "\"'+A1\"";
        QTest::newRow("number") << "-12"
                                << "-12"
                                << "-12";
        QTest::newRow("-") << "-2+3"
                           << "\"'-2+3\""
                           << "\"'-2+3\"";
        QTest::newRow("@") << "@SUM(A1)"
                           << "\"'@SUM(A1)\""
                           << "\"'@SUM(A1)\"";
        QTest::newRow("tab") << "\tx"
                             << "\"'\tx\""
                             << "\"'\tx\"";
        QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x\",\"y\")"
                                   << "\"'=HYPERLINK(\"\"http:/x\"\",\"\"y\"\")\""
                                   << "\"x\"\",\"\"y\"\")\"";
        QTest::newRow("plain") << "a-b"
                               << "a-b"
                               << "a-b";
    }
    void csvFormulasQuoted()
    {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        QFETCH(QString, nameCell);
        const QString folder = env->root() + QStringLiteral("/candidates/") + name;
        QVERIFY(QDir().mkpath(folder));
        const CliRun r =
            runCli({"grade", "--set", "3", "--bank", bankDir, "--format", "csv", "--csv-headers", "en", "--", name}, {},
                   env->root() + QStringLiteral("/candidates"));
        QCOMPARE(r.exitCode, 0);
        const QString row = r.out.split(QLatin1Char('\n')).value(1);
        QVERIFY2(row.startsWith(nameCell + QLatin1Char(',') + cell + QStringLiteral(",3,0,0,0,0,0,0,0,0,0,ok,")),
                 qPrintable(row));
    }

    // Output goes to standard output or a regular file; anything else fails with exit status 1 and stays as it is.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("standard output /dev/full") << "stdout full";
        QTest::newRow("--out /dev/full") << "out full";
        QTest::newRow("--out a FIFO") << "fifo";
        QTest::newRow("--out a folder") << "folder";
        QTest::newRow("--out a link to a character device") << "link";
    }
    void outputThatCannotBeWritten()
    {
        QFETCH(QString, kind);
        const QString target = env->root() + QStringLiteral("/target");
        QStringList args{"grade", "--set", "3", "--bank", bankDir, perfect};
        QProcess p;
        if (kind == "stdout full") {
            p.setStandardOutputFile(QStringLiteral("/dev/full"));
        } else if (kind == "out full") {
            args << "--out"
                 << "/dev/full";
        } else {
            args << "--out" << target;
            if (kind == "fifo") {
                QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            } else if (kind == "folder") {
                QVERIFY(QDir().mkpath(target));
            } else {
                QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
            }
        }
        p.start(QStringLiteral(ZELT_CLI_PATH), args);
        QVERIFY2(p.waitForFinished(30000), "writing the output must not wait");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("cannot write")), qPrintable(err));
        struct stat st {
        };
        if (kind == "fifo") {
            QVERIFY(::lstat(QFile::encodeName(target).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        } else if (kind == "folder") {
            QVERIFY(QFileInfo(target).isDir());
        } else if (kind == "link") {
            QVERIFY(QFileInfo(target).isSymLink());
        }
        QVERIFY(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
    }
};

QTEST_GUILESS_MAIN(CliGradeTest)
#include "tst_cli_grade.moc"
