/*
 * Tests the checks made before hand-in from the editor. handInFiles gathers file names and
 * hand-out paths from the three question sets, and handInWarnings and handInProblems report what
 * is still wrong in the examinee folder. init copies set 1 of the bank from the source tree into a
 * hand-out set and into the examinee folder with DOS line endings, so that with nothing changed no
 * warning comes back. Each warnings row then breaks one thing and compares the warning texts and
 * the file:line each warning points at. The whole case is skipped where test programs cannot run,
 * since some checks compile the examinee's files.
 */
#include "Programs.h"
#include "TestEnv.h"

#include "grading/HandInCheck.h"
#include "paper/QuestionSet.h"
#include "platform/Gbk.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

using namespace zelt;

namespace
{

// Reads a bank file from the source tree as UTF-8; a file that cannot be opened gives an empty
// string.
QString bankFile(const QString &relative)
{
    QFile f(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC001/") + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Encodes the text as GBK, then turns every LF into CRLF, so "a\nb" becomes the bytes a, CR, LF,
// b.
QByteArray dosBytes(const QString &text)
{
    QByteArray bytes = platform::gbk::encode(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

// Builds a question set from a set folder: the hand-out files under twj, one answer under da, and
// dfd.txt and tm.txt at the folder's top.
std::shared_ptr<paper::ClsSet> makeSet(const QString &folder, const QStringList &handOut, const QString &answer)
{
    auto builder = std::make_shared<paper::BuildSet>();
    QStringList twj;
    for (const QString &name : handOut) {
        twj.append(folder + QStringLiteral("/twj/") + name);
    }
    builder->setTestTWJ(twj);
    builder->setTestDA(QStringList{folder + QStringLiteral("/da/") + answer});
    builder->setTestDFD(folder + QStringLiteral("/dfd.txt"));
    builder->setTestTM(folder + QStringLiteral("/tm.txt"));
    auto set = std::make_shared<paper::ClsSet>();
    set->BuildSets(builder);
    return set;
}

void setTime(const QString &path, const QDateTime &time)
{
    // Opening with ReadWrite is needed before setFileTime can change the modification time.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // A failed QVERIFY here only returns from this helper; the failure is recorded, but the
    // calling test continues.
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestHandInCheck : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    QString folder;
    // Computed in init from the three question sets and read by every test.
    grading::editor::HandInFiles files;

    // A path in the examinee folder.
    QString exam(const QString &name) const { return folder + QLatin1Char('/') + name; }

  private Q_SLOTS:
    void initTestCase() { SKIP_UNLESS_PROGRAMS_RUN(); }

    // Set 1 of the bank as handed out, and the candidate's folder holding its answers: the three programs right,
    // OUT.DAT written after PROG1.C.
    void init()
    {
        env = std::make_unique<TestEnv>();
        const QString set = env->root() + QStringLiteral("/set");
        folder = env->root() + QStringLiteral("/exam");
        QVERIFY(QDir().mkpath(folder));
        // For each question kind, the hand-out copy, the answer and dfd.txt go into the set
        // folder, and the answer also goes into the examinee folder as the candidate's file, so
        // all three start out right.
        for (const QString &q : {QStringLiteral("blank"), QStringLiteral("modi"), QStringLiteral("prog")}) {
            const QString name = q.toUpper() + QStringLiteral("1.C");
            TestEnv::writeFile(set + QLatin1Char('/') + q + QStringLiteral("/twj/") + name,
                               dosBytes(bankFile(q + QStringLiteral("/twj/") + name)));
            TestEnv::writeFile(set + QLatin1Char('/') + q + QStringLiteral("/da/") + name,
                               dosBytes(bankFile(q + QStringLiteral("/da/") + name)));
            TestEnv::writeGbk(set + QLatin1Char('/') + q + QStringLiteral("/dfd.txt"),
                              bankFile(q + QStringLiteral("/dfd.txt")));
            TestEnv::writeFile(exam(name), dosBytes(bankFile(q + QStringLiteral("/da/") + name)));
        }
        // OUT.DAT is written now while PROG1.C is dated two minutes back, so the result is newer
        // than the program.
        TestEnv::writeFile(exam(QStringLiteral("OUT.DAT")), "#1:a1;\r\n");
        setTime(exam(QStringLiteral("PROG1.C")), QDateTime::currentDateTime().addSecs(-120));

        const auto blank =
            makeSet(set + QStringLiteral("/blank"), {QStringLiteral("BLANK1.C")}, QStringLiteral("BLANK1.C"));
        const auto modi =
            makeSet(set + QStringLiteral("/modi"), {QStringLiteral("MODI1.C")}, QStringLiteral("MODI1.C"));
        const auto prog = makeSet(set + QStringLiteral("/prog"), {QStringLiteral("IN.DAT"), QStringLiteral("PROG1.C")},
                                  QStringLiteral("PROG1.C"));
        // The sets are passed in the order blank, modify, program.
        files = grading::editor::handInFiles(blank.get(), modi.get(), prog.get(), folder);
    }
    void cleanup() { env.reset(); }

    // The files of a paper are taken from its question sets.
    void filesOfAPaper()
    {
        QCOMPARE(files.examineeFolder, folder);
        // Only the blank and modify questions are line questions; fillIn marks the blank one, and
        // both use the marker word found.
        QCOMPARE(files.lineQuestions.size(), 2);
        QCOMPARE(files.lineQuestions[0].fileName, QStringLiteral("BLANK1.C"));
        QCOMPARE(files.lineQuestions[0].marker, QStringLiteral("found"));
        QVERIFY(files.lineQuestions[0].fillIn);
        QCOMPARE(files.lineQuestions[0].handOut, env->root() + QStringLiteral("/set/blank/twj/BLANK1.C"));
        QCOMPARE(files.lineQuestions[1].fileName, QStringLiteral("MODI1.C"));
        QVERIFY(!files.lineQuestions[1].fillIn);
        QCOMPARE(files.designFile, QStringLiteral("PROG1.C"));
        QCOMPARE(files.resultFile, QStringLiteral("OUT.DAT"));
        // With the untouched folder and no unsaved files there is no warning.
        QCOMPARE(grading::editor::handInWarnings(files, {}), QStringList());
    }

    void warnings_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected"); // a text ending in "…" stands for a text that starts so
        QTest::addColumn<QStringList>("places");   // file:line of each warning, 0 for no line
        QTest::newRow("blank left") << "blank"
                                    << QStringList{QStringLiteral("BLANK1.C 中还有未填的空：第10行 ___1___"),
                                                   QStringLiteral("BLANK1.C 无法编译：第10行 …")}
                                    << QStringList{"BLANK1.C:10", "BLANK1.C:10"};
        // Deleting one marker line lowers the count of answers from 3 at hand-out to 2; the
        // warning has no line.
        QTest::newRow("marker line removed")
            << "marker-removed"
            << QStringList{QStringLiteral(
                   "MODI1.C 的标记行与发下的文件不同（发下时3处答案，现在2处）：答案会对应到错误的"
                   "得分点，请恢复标记行")}
            << QStringList{"MODI1.C:0"};
        // A comment holding the word found also counts as a marker line, raising the count from 3
        // to 4.
        QTest::newRow("marker line added")
            << "marker-added"
            << QStringList{QStringLiteral(
                   "MODI1.C 的标记行与发下的文件不同（发下时3处答案，现在4处）：答案会对应到错误的"
                   "得分点，请恢复标记行")}
            << QStringList{"MODI1.C:0"};
        // The unsaved warnings follow the order of the list passed in, PROG1.C before MODI1.C.
        QTest::newRow("unsaved changes") << "unsaved"
                                         << QStringList{QStringLiteral("PROG1.C 有未保存的修改"),
                                                        QStringLiteral("MODI1.C 有未保存的修改")}
                                         << QStringList{"PROG1.C:0", "MODI1.C:0"};
        // A missing or stale OUT.DAT is reported against PROG1.C, the file to run again.
        QTest::newRow("OUT.DAT missing") << "no-result"
                                         << QStringList{QStringLiteral(
                                                "考生文件夹中没有 OUT.DAT：请编译运行 PROG1.C，由程序写出 OUT.DAT")}
                                         << QStringList{"PROG1.C:0"};
        QTest::newRow("OUT.DAT older than PROG1.C")
            << "old-result" << QStringList{QStringLiteral("OUT.DAT 比 PROG1.C 旧：修改程序后没有重新运行")}
            << QStringList{"PROG1.C:0"};
        QTest::newRow("program does not compile")
            << "no-compile" << QStringList{QStringLiteral("PROG1.C 无法编译：第8行 …")} << QStringList{"PROG1.C:8"};
        QTest::newRow("question file gone")
            << "gone" << QStringList{QStringLiteral("考生文件夹中没有 MODI1.C")} << QStringList{"MODI1.C:0"};
    }
    void warnings()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, places);
        QStringList unsaved;
        // Replaces only the first occurrence of from; a failed QVERIFY2 returns from the lambda
        // only, and the test goes on.
        const auto edit = [this](const QString &name, const QString &from, const QString &to) {
            QString text = platform::gbk::decode(TestEnv::readFile(exam(name)));
            QVERIFY2(text.contains(from), qPrintable(from));
            text.replace(text.indexOf(from), from.size(), to);
            TestEnv::writeFile(exam(name), platform::gbk::encode(text));
        };
        if (change == QLatin1String("blank")) {
            edit(QStringLiteral("BLANK1.C"), QStringLiteral("while (n > 0)"), QStringLiteral("while (___1___)"));
        } else if (change == QLatin1String("marker-removed")) {
            edit(QStringLiteral("MODI1.C"), QStringLiteral("/**********found**********/\r\n"), QString());
        } else if (change == QLatin1String("marker-added")) {
            edit(QStringLiteral("MODI1.C"), QStringLiteral("void show"),
                 QStringLiteral("/* found: the sort */\r\nvoid show"));
        } else if (change == QLatin1String("unsaved")) {
            unsaved = QStringList{QStringLiteral("PROG1.C"), QStringLiteral("MODI1.C")};
        } else if (change == QLatin1String("no-result")) {
            QVERIFY(QFile::remove(exam(QStringLiteral("OUT.DAT"))));
        } else if (change == QLatin1String("old-result")) {
            setTime(exam(QStringLiteral("OUT.DAT")), QDateTime::currentDateTime().addSecs(-600));
        } else if (change == QLatin1String("no-compile")) {
            edit(QStringLiteral("PROG1.C"), QStringLiteral("{\r\n"), QStringLiteral("{\r\n    x\r\n"));
            setTime(exam(QStringLiteral("PROG1.C")), QDateTime::currentDateTime().addSecs(-120));
        } else if (change == QLatin1String("gone")) {
            QVERIFY(QFile::remove(exam(QStringLiteral("MODI1.C"))));
        }
        const QStringList got = grading::editor::handInWarnings(files, unsaved);
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Compiler messages vary, so an expected text ending in an ellipsis is compared as a
            // prefix.
            if (expected[i].endsWith(QStringLiteral("…"))) {
                QVERIFY2(got[i].startsWith(expected[i].chopped(1)), qPrintable(got[i]));
            } else {
                QCOMPARE(got[i], expected[i]);
            }
        }
        // Each warning names the file to open and, where known, the line.
        const QList<desk::editor::HandInWarning> problems = grading::editor::handInProblems(files, unsaved);
        QCOMPARE(desk::editor::warningTexts(problems), got);
        QStringList gotPlaces;
        for (const desk::editor::HandInWarning &w : problems) {
            gotPlaces << w.fileName + QLatin1Char(':') + QString::number(w.line);
        }
        QCOMPARE(gotPlaces, places);
    }
};

QTEST_GUILESS_MAIN(TestHandInCheck)
#include "tst_handincheck.moc"
