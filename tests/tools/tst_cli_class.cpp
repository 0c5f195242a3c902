#include "Cli.h"
#include "Require.h"
#include "TestEnv.h"

#include "platform/Gbk.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace zelt;

// A class of candidate folders for sets 4 and 7 with the mistakes students make, made from the bank's own sources
// and graded by zelt-cli against the built bank in every output format.
namespace
{

const QString bankSources = QStringLiteral(ZELT_SOURCE_DIR "/bank");
const QString builtBank = QStringLiteral(ZELT_BUILD_APP_DIR "/Resource");

// A source file of the bank (UTF-8), lines ended by LF.
QString source(int set, const QString &path)
{
    QString text = QString::fromUtf8(
        TestEnv::readFile(bankSources + QStringLiteral("/TC%1/").arg(set, 3, 10, QLatin1Char('0')) + path));
    text.remove(QLatin1Char('\r'));
    return text;
}

// The program with the answer line of point p (from 1) replaced by lines[p]; the other lines as they are.
QString withAnswers(const QString &program, const QMap<int, QString> &lines)
{
    QStringList all = program.split(QLatin1Char('\n'));
    int point = 0;
    bool next = false;
    for (QString &line : all) {
        if (line.contains(QLatin1String("found"))) {
            next = true;
            ++point;
        } else if (next && !line.trimmed().isEmpty()) {
            next = false;
            if (lines.contains(point)) {
                line = lines[point];
            }
        }
    }
    return all.join(QLatin1Char('\n'));
}

// Written as the exam's files are: GBK, lines ended by CR LF.
void writeExamFile(const QString &path, const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    TestEnv::writeGbk(path, t);
}

// The result file the design program of the set writes, with groups replaced (an empty text drops the group).
QString resultFile(int set, const QMap<int, QString> &groups = {})
{
    QStringList lines;
    const QStringList records = source(set, QStringLiteral("prog/dfd.txt")).trimmed().split(QStringLiteral("###"));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString line = groups.value(static_cast<int>(i) + 1, records[i].split(QStringLiteral("@@@")).value(2));
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

/// What one candidate wrote: per question the answer lines that differ from the right ones; what is missing.
struct Work {
    QMap<int, QString> blank{};
    QMap<int, QString> modi{};
    QMap<int, QString> groups{};  ///< result groups that differ from the right ones
    bool blankFile = true;        ///< BLANK1.C is there
    bool modiFile = true;         ///< MODI1.C is there
    bool modiMarkers = true;      ///< MODI1.C keeps its marker lines
    QString progName = "PROG1.C"; ///< the name the design program is saved under
    bool resultFile = true;       ///< OUT.DAT is there
    bool debugPrints = false;     ///< the design program prints what it does
    bool lowerCase = false;       ///< every file name in lower case
};

// A candidate folder of set with the work done.
void writeCandidate(const QString &folder, int set, const Work &w)
{
    QVERIFY(QDir().mkpath(folder));
    const auto name = [&w](const QString &n) { return w.lowerCase ? n.toLower() : n; };
    if (w.blankFile) {
        writeExamFile(folder + '/' + name("BLANK1.C"), withAnswers(source(set, "blank/da/BLANK1.C"), w.blank));
    }
    if (w.modiFile) {
        QString modi = withAnswers(source(set, "modi/da/MODI1.C"), w.modi);
        if (!w.modiMarkers) {
            QStringList lines = modi.split('\n');
            lines.removeIf([](const QString &l) { return l.contains(QLatin1String("found")); });
            modi = lines.join('\n');
        }
        writeExamFile(folder + '/' + name("MODI1.C"), modi);
    }
    QString prog = source(set, "prog/da/PROG1.C");
    if (w.debugPrints) {
        prog.replace(QStringLiteral("fun(a, &n);"), QStringLiteral("fun(a, &n); printf(\"debug n=%d\\n\", n);"));
    }
    // The program's name in the folder: GBK bytes for a Chinese name, as a Windows archive unpacks it.
    const QByteArray progBytes = QFile::encodeName(folder) + '/' + platform::gbk::encode(name(w.progName));
    QString crlf = prog;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray progText = platform::gbk::encode(crlf);
    const int fd = ::open(progBytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, progText.constData(), static_cast<size_t>(progText.size())), progText.size());
    ::close(fd);
    writeExamFile(folder + '/' + name("IN.DAT"), source(set, "prog/twj/IN.DAT"));
    if (w.resultFile) {
        writeExamFile(folder + '/' + name("OUT.DAT"), resultFile(set, w.groups));
    }
}

// The hand-out files of set, as handed out.
void writeHandOut(const QString &folder, int set)
{
    QVERIFY(QDir().mkpath(folder));
    for (const QString path : {"blank/twj/BLANK1.C", "modi/twj/MODI1.C", "prog/twj/PROG1.C", "prog/twj/IN.DAT"}) {
        writeExamFile(folder + '/' + path.mid(path.lastIndexOf('/') + 1), source(set, path));
    }
}

// The cells of one CSV record (quotes doubled inside quoted cells; no line breaks in a cell here).
QStringList csvCells(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.append(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.append(cell);
    return cells;
}

// The block of the text output about one folder.
QString textBlock(const QString &text, const QString &folder)
{
    const QString head = QStringLiteral("考生文件夹：") + folder + QStringLiteral("（");
    const qsizetype from = text.indexOf(head);
    if (from < 0) {
        return QString();
    }
    const qsizetype to = text.indexOf(QStringLiteral("\n\n"), from);
    return text.mid(from, to < 0 ? -1 : to - from);
}

} // namespace

class CliClassTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    QString classRoot;
    QStringList set4; ///< the folders of the set-4 class, in order, with a file among them
    QStringList set7;
    QString fileAmong;
    QMap<QString, CliRun> runs; ///< the set-4 class graded in each format, its output read from the --out file

    // The marks as checked by hand, point by point.
    const QMap<QString, int> totals{{"01李明", 100}, {"02王芳", 80}, {"03张伟", 70}, {"04刘洋", 80}, {"05陈静", 70},
                                    {"06杨磊", 70},  {"07赵丽", 60}, {"08黄强", 0},  {"09周敏", 0},  {"10吴刚", 100},
                                    {"11徐婷", 90},  {"12孙悦", 0},  {"13马超", 0},  {"14朱琳", 60}, {"15胡军", 100},
                                    {"16郭婧", 80},  {"17何平", 80}, {"18林峰", 60}};

    QString folder(const QString &name) const { return classRoot + QStringLiteral("/4/") + name; }

  private Q_SLOTS:
    void initTestCase()
    {
        REQUIRE_OR_SKIP(QFileInfo::exists(builtBank + QStringLiteral("/TC004.zip")) &&
                            QFileInfo::exists(builtBank + QStringLiteral("/TC007.zip")),
                        "the bank is not built");
        env = std::make_unique<TestEnv>();
        classRoot = env->root() + QStringLiteral("/class");
        const QString wrongP1 = QStringLiteral("    fp = fopen(\"NUMS.TXT\", \"r\");");
        const QList<std::pair<QString, Work>> class4{
            {"01李明", {}},
            {"02王芳", {.blank = {{1, wrongP1}}, .groups = {{2, "#2:n=7:21,14,0,8,5,6,;"}}}},
            {"03张伟",
             {.blank = {{1, wrongP1}, {3, "    while (fscanf(fp, \"%d\", x) == 1)"}},
              .modi = {{1, "    while (b = 0)"}}}},
            {"04刘洋", {.blank = {{1, wrongP1}}, .modi = {{3, "    *lcm = m * n / a;"}}}},
            {"05陈静", {.blankFile = false}},
            {"06杨磊", {.modiMarkers = false}},
            {"07赵丽", {.progName = QStringLiteral("程序1.C"), .resultFile = false}},
            {"10吴刚", {.debugPrints = true}},
            {"11徐婷", {.modi = {{2, "        r = a % b"}}}},
            {"14朱琳", {}},
            {"15胡军", {.lowerCase = true}},
            {"16郭婧", {.blank = {{2, "    <script>alert(1)</script>"}}, .groups = {{4, ""}}}},
            {"17何平", {.blank = {{1, wrongP1}, {2, "    fclose(fp)"}}}},
            {"18林峰", {.resultFile = false}},
        };
        for (const auto &[name, work] : class4) {
            writeCandidate(folder(name), 4, work);
        }
        // Another set's hand-outs, answered; nothing at all; the hand-outs as handed out; a result file too large
        // to read.
        writeCandidate(folder("08黄强"), 7, {});
        QVERIFY(QDir().mkpath(folder("12孙悦")));
        writeHandOut(folder("13马超"), 4);
        QFile big(folder("14朱琳") + QStringLiteral("/OUT.DAT"));
        QVERIFY(big.open(QIODevice::Append));
        QVERIFY(big.resize(platform::maxReadBytes + 1));
        big.close();
        fileAmong = classRoot + QStringLiteral("/4/名单.txt");
        TestEnv::writeUtf8(fileAmong, QStringLiteral("李明\n王芳\n"));
        for (const QString name :
             {"01李明", "02王芳", "03张伟", "04刘洋", "05陈静", "06杨磊", "07赵丽", "08黄强", "09周敏", "10吴刚",
              "11徐婷", "12孙悦", "13马超", "14朱琳", "15胡军", "16郭婧", "17何平", "18林峰"}) {
            set4.append(folder(name));
            if (set4.size() == 9) {
                set4.append(fileAmong);
            }
        }

        const QString root7 = classRoot + QStringLiteral("/7/");
        writeCandidate(root7 + "t1", 7, {});
        writeCandidate(root7 + "t2", 4, {});
        writeCandidate(
            root7 + "t3", 7,
            {.blank = {{3, "            p[k] = p[i];"}}, .groups = {{1, "[RoomisOnFloor]"}, {3, "[12345abcde]"}}});
        writeCandidate(root7 + "t4", 7, {.modiFile = false});
        set7 = QStringList{root7 + "t1", root7 + "t2", root7 + "t3", root7 + "t4"};

        const QString out = env->root() + QStringLiteral("/out4");
        QVERIFY(QDir().mkpath(out));
        const QByteArray keep = qgetenv("ZELT_CLASS_REPORT_DIR");
        for (const QString format : {"text", "json", "csv", "html"}) {
            const QString file = out + QStringLiteral("/class.") + format;
            runs[format] = runCli(
                QStringList{"grade", "--set", "4", "--bank", builtBank, "--format", format, "--out", file} + set4);
            runs[format].out = QString::fromUtf8(TestEnv::readFile(file));
            if (!keep.isEmpty()) {
                QFile::remove(QString::fromLocal8Bit(keep) + QStringLiteral("/class4.") + format);
                QFile::copy(file, QString::fromLocal8Bit(keep) + QStringLiteral("/class4.") + format);
            }
        }
    }

    void cleanupTestCase() { env.reset(); }

    // Every format ends with exit status 5 for the folder of another set, and names on standard error the file
    // skipped among the folders, the folder of another set with the set it seems to be, and the absent one.
    void setFourStatus()
    {
        for (const QString format : {"text", "json", "csv", "html"}) {
            const CliRun &r = runs[format];
            QCOMPARE(r.exitCode, 5);
            QVERIFY2(r.err.contains(fileAmong + QStringLiteral(": not a folder, skipped\n")), qPrintable(r.err));
            QVERIFY2(r.err.contains(folder("08黄强") + QStringLiteral(": files that are not those of set 4: "
                                                                      "BLANK1.C, MODI1.C, PROG1.C, IN.DAT "
                                                                      "(they seem to be set 7's)\n")),
                     qPrintable(r.err));
            QVERIFY(r.err.contains(folder("09周敏") + QStringLiteral(": no such folder")));
            QVERIFY(!r.out.contains(QStringLiteral("名单")));
        }
    }

    // JSON agrees with the hand check: the marks, the statuses, the set the foreign files seem to be, and why
    // each empty answer is empty.
    void setFourJson()
    {
        // Why answers are empty: (folder, question) -> reason.
        const QMap<std::pair<QString, int>, QString> empty{{{"05陈静", 1}, "file missing"},
                                                           {{"06杨磊", 2}, "marker lines removed"},
                                                           {{"07赵丽", 3}, "saved under another name"},
                                                           {{"09周敏", 1}, "folder absent"},
                                                           {{"09周敏", 2}, "folder absent"},
                                                           {{"09周敏", 3}, "folder absent"},
                                                           {{"12孙悦", 1}, "file missing"},
                                                           {{"12孙悦", 2}, "file missing"},
                                                           {{"12孙悦", 3}, "file missing"},
                                                           {{"13马超", 3}, "result file not written"},
                                                           {{"18林峰", 3}, "result file not written"}};
        const QJsonArray json = QJsonDocument::fromJson(runs["json"].out.toUtf8()).array();
        QCOMPARE(json.size(), 18);
        QMap<QString, int> jsonTotals;
        QMap<std::pair<QString, int>, QString> jsonEmpty;
        for (const QJsonValue &v : json) {
            const QJsonObject c = v.toObject();
            const QString name = c["name"].toString();
            QCOMPARE(c["folder"].toString(), folder(name));
            jsonTotals[name] = c["total"].toInt(-1);
            for (const QJsonValue &q : c["questions"].toArray()) {
                const QJsonObject e = q.toObject()["empty"].toObject();
                if (!e.isEmpty()) {
                    jsonEmpty[{name, q.toObject()["number"].toString().toInt()}] = e["reason"].toString();
                }
            }
            QCOMPARE(c["status"].toString(), name == "08黄强"   ? QStringLiteral("wrong set")
                                             : name == "09周敏" ? QStringLiteral("missing folder")
                                             : name == "14朱琳" ? QStringLiteral("unreadable file")
                                                                : QStringLiteral("ok"));
        }
        QCOMPARE(jsonTotals, totals);
        QCOMPARE(jsonEmpty, empty);
        const QJsonObject wrong = json[7].toObject();
        QCOMPARE(wrong["wrongSet"].toObject()["likelySet"].toInt(), 7);
        QVERIFY(!json[0].toObject().contains("wrongSet"));
    }

    // Text: the reasons under their questions, the other set's files, the absent folder.
    void setFourText()
    {
        const QString text = runs["text"].out;
        QVERIFY2(textBlock(text, folder("07赵丽"))
                     .contains(QStringLiteral("第3题 程序设计 得分 0/40\n"
                                              "空答案的原因：考生文件夹中没有PROG1.C，答案似乎另存为程序1.C\n")),
                 qPrintable(textBlock(text, folder("07赵丽"))));
        QVERIFY(textBlock(text, folder("06杨磊"))
                    .contains(QStringLiteral("空答案的原因：MODI1.C中含“found”的标记行被删除了3行")));
        QVERIFY(textBlock(text, folder("05陈静")).contains(QStringLiteral("空答案的原因：考生文件夹中没有BLANK1.C\n")));
        QVERIFY(textBlock(text, folder("08黄强"))
                    .contains(
                        QStringLiteral("！这些文件不是第4套的：BLANK1.C、MODI1.C、PROG1.C、IN.DAT（看来是第7套的）")));
        QVERIFY(textBlock(text, folder("09周敏")).contains(QStringLiteral("！考生文件夹不存在")));
    }

    // Text: every missed group of a result file that could not be read, as JSON has them.
    void setFourTextListsEveryGroup()
    {
        const QString text = runs["text"].out;
        const QString unread = textBlock(text, folder("14朱琳"));
        for (int group = 1; group <= 4; ++group) {
            QVERIFY2(unread.contains(QStringLiteral("第%1组数据结果错误\n").arg(group)), qPrintable(unread));
        }
    }

    // CSV read back: a byte-order mark, Chinese headers, one column per scoring point adding up to the total, every
    // row as wide as the head; English headers on request.
    void setFourCsv()
    {
        const QByteArray csvBytes = TestEnv::readFile(env->root() + QStringLiteral("/out4/class.csv"));
        QVERIFY(csvBytes.startsWith("\xEF\xBB\xBF"));
        QStringList rows = QString::fromUtf8(csvBytes.mid(3)).split(QLatin1Char('\n'));
        QCOMPARE(rows.takeLast(), QString());
        const QStringList head = csvCells(rows.takeFirst());
        QCOMPARE(head, (QStringList{"考生", "考生文件夹", "套号", "第1题", "第2题", "第3题", "总分", "第1题第1处",
                                    "第1题第2处", "第1题第3处", "第2题第1处", "第2题第2处", "第2题第3处", "第3题第1组",
                                    "第3题第2组", "第3题第3组", "第3题第4组", "状态", "说明"}));
        QCOMPARE(rows.size(), 18);
        for (const QString &row : rows) {
            const QStringList cells = csvCells(row);
            QCOMPARE(cells.size(), head.size());
            QCOMPARE(cells[1], folder(cells[0]));
            QCOMPARE(cells[6].toInt(), totals[cells[0]]);
            int sum = 0;
            for (int c = 7; c < 17; ++c) {
                sum += cells[c].toInt();
            }
            QCOMPARE(sum, totals[cells[0]]);
        }
        const QStringList fang = csvCells(rows[1]);
        QCOMPARE(fang.mid(7, 10), (QStringList{"0", "10", "10", "10", "10", "10", "10", "0", "10", "10"}));
        QCOMPARE(fang[17], QStringLiteral("正常"));
        QVERIFY(csvCells(rows[7])[17].contains(QStringLiteral("看来是第7套的")));
        QCOMPARE(csvCells(rows[4])[18], QStringLiteral("第1题：考生文件夹中没有BLANK1.C"));
        const CliRun english = runCli(QStringList{"grade", "--set", "4", "--bank", builtBank, "--format", "csv",
                                                  "--csv-headers", "en", folder("01李明")});
        QCOMPARE(english.out.section('\n', 0, 0),
                 QStringLiteral("candidate,folder,set,q1,q2,q3,total,q1_p1,q1_p2,q1_p3,q2_p1,q2_p2,q2_p3,q3_p1,q3_p2,"
                                "q3_p3,q3_p4,status,notes"));
    }

    // HTML: self-contained and escaped; the folders by name; the absent one apart and outside the figures; the most
    // missed point with its most common wrong line; one row per scoring point; a page per candidate.
    void setFourHtml()
    {
        const QString html = runs["html"].out;
        QVERIFY(!html.contains(QRegularExpression(QStringLiteral("(src|href)="))));
        QVERIFY(!html.contains(QStringLiteral("<script>alert")));
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
        QString withoutTitles = html;
        withoutTitles.remove(QRegularExpression(QStringLiteral(" title=\"[^\"]*\"")));
        QVERIFY2(!withoutTitles.contains(classRoot), "folders are shown by their names");
        QVERIFY(html.contains(QStringLiteral("\">01李明</td>")));
        const qsizetype absentTable = html.indexOf(QStringLiteral("<table id=\"absent\">"));
        QVERIFY(absentTable > 0);
        QCOMPARE(html.count(QStringLiteral("09周敏")), 2); // the row of the absent table and its title
        QVERIFY(html.indexOf(QStringLiteral("09周敏")) > absentTable);
        // 1100 marks over the 17 who were there.
        QVERIFY2(html.contains(QStringLiteral("<b>64.7</b><span>平均分</span>")), qPrintable(html.left(3000)));
        QVERIFY(html.contains(QStringLiteral("<b>17</b><span>考生人数</span>")));
        const qsizetype missed = html.indexOf(QStringLiteral("<table class=\"sortable\" id=\"missed\">"));
        const qsizetype firstRow = html.indexOf(QStringLiteral("<tr><td>"), missed);
        const QString row = html.mid(firstRow, html.indexOf(QStringLiteral("</tr>"), firstRow) - firstRow);
        QVERIFY2(row.startsWith(QStringLiteral("<tr><td>第1题</td><td class=\"n\">1</td><td>第1处填空错误</td>"
                                               "<td class=\"n\">8</td>")),
                 qPrintable(row));
        QVERIFY2(row.contains(QStringLiteral("fp = fopen(&quot;NUMS.TXT&quot;, &quot;w&quot;);")), qPrintable(row));
        QVERIFY2(row.contains(QStringLiteral("<code class=\"wrong\">fp = fopen(&quot;NUMS.TXT&quot;, &quot;r&quot;);"
                                             "</code> <span class=\"count\">× 4</span>")),
                 qPrintable(row));
        // The design question's first point once, whether its group was wrong or the result file missing.
        QCOMPARE(html.count(QStringLiteral("<tr><td>第3题</td><td class=\"n\">1</td>")), 1);
        QCOMPARE(html.count(QStringLiteral("<section class=\"student\">")), 17);
        QCOMPARE(html.count(QStringLiteral("<details class=\"lines\">")), 17);
        QVERIFY(html.contains(QStringLiteral("break-before: page")));
    }

    // The set-7 class: its own folders graded as usual, the folder holding set 4's files named as such.
    void setSeven()
    {
        const CliRun r = runCli(QStringList{"grade", "--set", "7", "--bank", builtBank, "--format", "json"} + set7);
        QCOMPARE(r.exitCode, 5);
        const QJsonArray json = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(json.size(), 4);
        QList<int> marks;
        for (const QJsonValue &v : json) {
            marks.append(v.toObject()["total"].toInt(-1));
        }
        QCOMPARE(marks, (QList<int>{100, 0, 74, 70}));
        QCOMPARE(json[1].toObject()["wrongSet"].toObject()["likelySet"].toInt(), 4);
        QCOMPARE(json[1].toObject()["wrongSet"].toObject()["files"].toArray().size(), 4);
        for (const int i : {0, 2, 3}) {
            QVERIFY(!json[i].toObject().contains("wrongSet"));
        }
        QCOMPARE(json[3].toObject()["questions"].toArray()[1].toObject()["empty"].toObject()["reason"].toString(),
                 QStringLiteral("file missing"));
        QVERIFY2(r.err.contains(QStringLiteral("t2: files that are not those of set 7: BLANK1.C, MODI1.C, PROG1.C, "
                                               "IN.DAT (they seem to be set 4's)")),
                 qPrintable(r.err));
    }

    // A folder holding only one file of another set (here the design question's input) is marked too; the marks
    // stay the exam's.
    void oneForeignFile()
    {
        const QString f = env->root() + QStringLiteral("/one");
        writeCandidate(f, 4, {});
        writeExamFile(f + QStringLiteral("/IN.DAT"), source(7, "prog/twj/IN.DAT"));
        const CliRun r = runCli({"grade", "--set", "4", "--bank", builtBank, "--format", "csv", f});
        QCOMPARE(r.exitCode, 5);
        const QStringList cells = csvCells(r.out.section('\n', 1, 1));
        QCOMPARE(cells.value(6), QStringLiteral("100"));
        QCOMPARE(cells.value(17), QStringLiteral("这些文件不是第4套的：IN.DAT（看来是第7套的），成绩不可信"));
    }
};

QTEST_GUILESS_MAIN(CliClassTest)
#include "tst_cli_class.moc"
