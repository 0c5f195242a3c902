/*
 * Exercises the question grader. GradeLineQuestion scores blank and modification questions: it
 * finds marker lines in the candidate's source file and matches the line after each against a
 * scoring record. GradeProgQuestion scores the design question by searching the candidate's result
 * file. Each test writes a scoring file, and for line questions sometimes an answer file whose
 * marked lines become the keys, then candidate files, and compares the GradedQuestion lists. A
 * GradingContext can carry a set-file cache, the unpack folder, the examinee folder, a count of
 * candidate files found and a list of unreadable files. FIFOs, links, sockets and oversized files
 * check that such files are refused quickly and listed once.
 */
#include "QuestionSets.h"
#include "TestEnv.h"

#include "grading/TcGrade.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "startup/FixedPaths.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zelt;
using namespace zelt::grading::TcGrade;
using testsupport::linePoint;
using testsupport::progPoint;
using testsupport::scoringText;

namespace
{

// The default examinee folder as the grader names it; TestEnv::host gives the path it maps to on
// this machine.
const QString examinee = platform::fixed::examineeFolder();

// Writes a candidate file in GBK under the default examinee folder; a name with a slash, such as
// 'real/a.c', lands in a subfolder.
void writeCandidate(const QString &name, const QString &text)
{
    TestEnv::writeGbk(platform::paths::join(examinee, name), text);
}

// Lets rows give scores as ints, including computed ones such as earned ? 10 : 0, which a
// QList<qint16> brace list would reject as narrowing.
QList<qint16> scores(std::initializer_list<int> values)
{
    QList<qint16> out;
    for (const int v : values) {
        out.append(static_cast<qint16>(v));
    }
    return out;
}

} // namespace

class TcGradeTest : public QObject
{
    Q_OBJECT

  private:
    std::unique_ptr<TestEnv> env;
    QString scoringFile; // host path in the private world
    // Host path of the set's answer file; most tests never write it, so their keys come out empty.
    QString answerFile;

    // One scoring point of the given kind against one candidate line announced by a marker.
    GradedQuestion gradeOneLine(const QString &kind, const QString &expected, const QString &line)
    {
        // The record carries 10 marks and error 'E'. The candidate's line follows an unrelated
        // line and the marker line, so it is the only answer collected and the point scores either
        // 10 or 0.
        TestEnv::writeGbk(scoringFile,
                          scoringText({linePoint(kind, QStringLiteral("a.c"), QStringLiteral("10"),
                                                 QStringLiteral("found"), expected, QStringLiteral("E"))}));
        writeCandidate(QStringLiteral("a.c"),
                       QStringLiteral("int x;\r\n/**found**/\r\n") + line + QStringLiteral("\r\n"));
        return GradeLineQuestion(scoringFile, answerFile);
    }

  private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        scoringFile = env->root() + QStringLiteral("/set/dfd.txt");
        answerFile = env->root() + QStringLiteral("/set/da.c");
    }

    void cleanup()
    {
        QVERIFY2(env->dialogs().shown.isEmpty(), "grading must never show a message");
        env.reset();
    }

    void matchRules_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("earned");

        // Token match: only parentheses, tabs and outer spaces may remain.
        QTest::newRow("token: semicolon remains") << "1"
                                                  << "x@@=@@y"
                                                  << "x = y ;" << false;
        QTest::newRow("token: parentheses and spaces") << "1"
                                                       << "x@@=@@y"
                                                       << "( x = y )" << true;
        QTest::newRow("token: for loop") << "1"
                                         << "for@@i=0;@@i<n;@@i++"
                                         << "   for(i=0; i<n; i++)" << true;
        // ' k++;' is left over after the loop header's tokens are removed, so the point misses.
        QTest::newRow("token: for loop with more") << "1"
                                                   << "for@@i=0;@@i<n;@@i++"
                                                   << "for(i=0; i<n; i++) k++;" << false;
        QTest::newRow("token: tabs removed") << "1"
                                             << "x@@y"
                                             << "\tx\ty\t" << true;
        QTest::newRow("token: any order") << "1"
                                          << "b@@a"
                                          << "a b" << true;
        // 'x@@x' needs x twice: the first removal uses up the only x, and the second token finds
        // none.
        QTest::newRow("token: each removed once") << "1"
                                                  << "x@@x"
                                                  << "x" << false;
        QTest::newRow("token: repeated token twice") << "1"
                                                     << "x@@x"
                                                     << "x x" << true;
        // A token is matched as written, inner spaces included: 'a = b' is a single token that
        // 'a=b' does not contain.
        QTest::newRow("token: spacing inside token") << "1"
                                                     << "a = b"
                                                     << "a=b" << false;
        QTest::newRow("token: same spacing") << "1"
                                             << "a = b"
                                             << "(a = b)" << true;
        QTest::newRow("token: case sensitive") << "1"
                                               << "X"
                                               << "x" << false;
        // Only ASCII parentheses may be left over; full-width ones count as other text.
        QTest::newRow("token: full-width parentheses stay") << "1"
                                                            << "x"
                                                            << "（x）" << false;
        // Inside a token, '$' separates alternative spellings, and removing either one is enough.
        QTest::newRow("token: variant 1") << "1"
                                          << "i++$++i"
                                          << "i++" << true;
        QTest::newRow("token: variant 2") << "1"
                                          << "i++$++i"
                                          << "++i" << true;
        QTest::newRow("token: neither variant") << "1"
                                                << "i++$++i"
                                                << "i--" << false;
        // When both alternatives occur, both are removed, so 'a b' leaves just a space; removing
        // only 'a' would leave 'b' and miss.
        QTest::newRow("token: both variants removed") << "1"
                                                      << "a$b"
                                                      << "a b" << true;
        // Only the first two '$' parts are tried: 'c' is the third, so it matches nothing, while
        // 'b' matches.
        QTest::newRow("token: third part ignored") << "1"
                                                   << "a$b$c"
                                                   << "c" << false;
        QTest::newRow("token: second of three parts") << "1"
                                                      << "a$b$c"
                                                      << "b" << true;
        // Removing 's=s+', then the alternative, then ';' from 's=s+(n%10);' leaves either '()' or
        // nothing, and both earn.
        QTest::newRow("token: variant among tokens") << "1"
                                                     << "s=s+@@n%10$(n%10)@@;"
                                                     << "s=s+(n%10);" << true;

        // Containment match: spaces and tabs removed from the line only.
        QTest::newRow("contain: spaced") << "2"
                                         << "if(a>b)"
                                         << "  if ( a > b )  " << true;
        QTest::newRow("contain: more after") << "2"
                                             << "if(a>b)"
                                             << "if(a>b){" << true;
        QTest::newRow("contain: other operator") << "2"
                                                 << "if(a>b)"
                                                 << "if(a>=b)" << false;
        QTest::newRow("contain: tabs") << "2"
                                       << "if(a>b)"
                                       << "\tif\t(a >b)" << true;
        // With '$' alternatives in a containment point, any one of them found in the compacted
        // line is enough.
        QTest::newRow("contain: alternative 2") << "2"
                                                << "x=1$x=2"
                                                << "x = 2;" << true;
        QTest::newRow("contain: alternative 1") << "2"
                                                << "x=1$x=2"
                                                << "x=1;" << true;
        QTest::newRow("contain: no alternative") << "2"
                                                 << "x=1$x=2"
                                                 << "x = 3;" << false;
        // The expected text keeps its spaces, so 'a b' can never be found once the line's spaces
        // are removed.
        QTest::newRow("contain: expected keeps spaces") << "2"
                                                        << "a b"
                                                        << "a b" << false;
        QTest::newRow("contain: case sensitive") << "2"
                                                 << "If"
                                                 << "if" << false;

        // Kind is exactly "1" for the token match.
        QTest::newRow("kind 1: token") << "1"
                                       << "x=y"
                                       << "x = y ;" << false;
        QTest::newRow("kind ' 1': containment") << " 1"
                                                << "x=y"
                                                << "x = y ;" << true;
        QTest::newRow("kind '1 ': containment") << "1 "
                                                << "x=y"
                                                << "x = y ;" << true;
        QTest::newRow("kind '01': containment") << "01"
                                                << "x=y"
                                                << "x = y ;" << true;
        QTest::newRow("kind after line break: containment") << "\r\n1"
                                                            << "x=y"
                                                            << "x = y ;" << true;
    }

    void matchRules()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QFETCH(QString, line);
        QFETCH(bool, earned);
        // Every row grades exactly one point, so the collected answer is always the row's line and
        // only score, error text and earned flag vary.
        const GradedQuestion g = gradeOneLine(kind, expected, line);
        QCOMPARE(g.gPointAnswers, QStringList{line});
        QCOMPARE(g.gPointScores, scores({earned ? 10 : 0}));
        QCOMPARE(g.gPointErrors, QStringList{earned ? QString() : QStringLiteral("E")});
        QCOMPARE(g.gPointEarned, QList<bool>{earned});
        QCOMPARE(g.gGradeTotal, qint16(earned ? 10 : 0));
    }

    void collection_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("answers");

        // Any line end splits lines, a bare CR included, and line ends never appear in the
        // collected answers.
        QTest::newRow("CR LF") << "/*found*/\r\na=1;\r\n/*found*/\r\nb=2;\r\n" << QStringList{"a=1;", "b=2;"};
        QTest::newRow("CR only") << "/*found*/\ra=1;\r/*found*/\rb=2;\r" << QStringList{"a=1;", "b=2;"};
        QTest::newRow("LF only") << "/*found*/\na=1;\n/*found*/\nb=2;" << QStringList{"a=1;", "b=2;"};
        QTest::newRow("mixed ends") << "/*found*/\ra=1;\n/*found*/\r\nb=2;" << QStringList{"a=1;", "b=2;"};
        // After a marker line the next non-empty line is taken; a line of spaces is not empty and
        // is taken as it stands.
        QTest::newRow("empty lines skipped") << "/*found*/\r\n\r\n\r\n  a=1;\r\n" << QStringList{"  a=1;"};
        QTest::newRow("line of spaces taken") << "/*found*/\r\n   \r\na=1;\r\n" << QStringList{"   "};
        // A taken line is itself checked for the marker. Here the second marker line becomes the
        // first answer and also announces 'a=1;'.
        QTest::newRow("marker after marker") << "/*found*/\r\n/*found*/\r\na=1;\r\n"
                                             << QStringList{"/*found*/", "a=1;"};
        QTest::newRow("marker on last line") << "a=0;\r\n/*found*/\r\na=1;\r\n/*found*/" << QStringList{"a=1;"};
        // A marker on the last line, or no marker at all, collects nothing.
        QTest::newRow("no marker") << "a=1;\r\nb=2;\r\n" << QStringList{};
        QTest::newRow("tabs and spaces kept") << "/*found*/\r\n\t x = 1 ;\t\r\n" << QStringList{"\t x = 1 ;\t"};
        // A taken line holding '@@@' comes back as two answers, one per field.
        QTest::newRow("separator inside a line") << "/*found*/\r\nx@@@y\r\n" << QStringList{"x", "y"};
        // A line with the marker twice still announces only one answer.
        QTest::newRow("marker twice in a line") << "/*found*/ found\r\na=1;\r\nb=2;\r\n" << QStringList{"a=1;"};
        QTest::newRow("marker cut by a line break") << "/*fou\r\nnd*/\r\na=1;\r\n" << QStringList{};
        QTest::newRow("answer line holds the marker") << "/*found*/\r\nfound=1;\r\nb=2;\r\n"
                                                      << QStringList{"found=1;", "b=2;"};
        // The marker is the record's marker field matched as a plain substring, found anywhere in
        // a line including the very first.
        QTest::newRow("marker at the start of the text") << "found\na=1;" << QStringList{"a=1;"};
    }

    void collection()
    {
        GradedQuestion g;
        QFETCH(QString, content);
        QFETCH(QStringList, answers);
        // The expected text 'zzz' never matches, so only the collected lines matter here.
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "zzz", "E")}));
        writeCandidate(QStringLiteral("a.c"), content);
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointAnswers, answers);
    }

    // Lines are compared with the marker one by one, so a marker that holds a line break is in no line.
    void markerWithLineBreakIsInNoLine()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "x\r\ny", "zzz", "E")}));
        writeCandidate(QStringLiteral("a.c"), QStringLiteral("x\r\ny\r\na=1;\r\nx\r\ny\r\nb=2;"));
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointAnswers, QStringList{});
    }

    void consecutiveMarkersShiftAnswers()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a=1", "E1"),
                                                    linePoint("2", "a.c", "10", "found", "b=2", "E2")}));
        writeCandidate("a.c", "/*found*/\r\n/*found*/\r\nb=2;\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        // Answers pair with points by position: point 1 gets the second marker line and misses,
        // and point 2 gets 'b=2;' and earns.
        QCOMPARE(g.gPointAnswers, (QStringList{"/*found*/", "b=2;"}));
        QCOMPARE(g.gPointScores, scores({0, 10}));
        QCOMPARE(g.gPointErrors, (QStringList{"E1", ""}));
    }

    void deletedMarkerShiftsLaterAnswers()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a=1", "E1"),
                                                    linePoint("2", "a.c", "10", "found", "b=2", "E2"),
                                                    linePoint("2", "a.c", "10", "found", "c=3", "E3")}));
        // The marker before "b=2;" was deleted.
        writeCandidate("a.c", "/*found*/\r\na=1;\r\nb=2;\r\n/*found*/\r\nc=3;\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        // Two markers give two answers. 'c=3;' is compared with point 2's 'b=2', and point 3 has
        // no answer at all, so both miss and the total is point 1's 10.
        QCOMPARE(g.gPointAnswers, (QStringList{"a=1;", "c=3;"}));
        QCOMPARE(g.gPointScores, scores({10, 0, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{"", "E2", "E3"}));
        QCOMPARE(g.gGradeTotal, qint16(10));
    }

    void allEarned()
    {
        GradedQuestion g;
        // The kind is chosen per record. Point 1 is a token match, where '  a = 1;' minus 'a', '='
        // and '1;' leaves only spaces; point 2 is containment. Both earn, for 8 + 12.
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("1", "a.c", "8", "found", "a@@=@@1;", "E1"),
                                                    linePoint("2", "a.c", "12", "found", "b=2", "E2")}));
        writeCandidate("a.c", "/*found*/\r\n  a = 1;\r\n/*found*/\r\nb = 2;\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointErrors, (QStringList{"", ""}));
        QCOMPARE(g.gPointScores, scores({8, 12}));
        QCOMPARE(g.gGradeTotal, qint16(20));
    }

    // Batch grading reads the set's scoring-point and answer files once; the candidate's files every time.
    void setFilesReadOnceWithACache()
    {
        GradedQuestion g;
        // The cache lives outside the contexts, so every context that points at it shares what was
        // read through it.
        SetFileCache cache;
        GradingContext context;
        context.setFiles = &cache;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a=1", "E1"),
                                                    linePoint("2", "a.c", "20", "found", "b=2", "E2")}));
        // The keys come from the answer file's '***found***' lines, whatever marker the records
        // name.
        TestEnv::writeGbk(answerFile, "/***found***/\r\na=1\r\n/***found***/\r\nb=2\r\n");
        TestEnv::writeGbk(env->root() + QStringLiteral("/set/prog.txt"),
                          scoringText({progPoint("out.dat", "40", "ok", "P1")}));
        writeCandidate("a.c", "/*found*/\r\na=1\r\n/*found*/\r\nb=3\r\n");
        writeCandidate("out.dat", "ok\r\n");
        g = GradeLineQuestion(scoringFile, answerFile, context);
        // The first candidate wrote 'b=3' where point 2 expects 'b=2', so only point 1's 10 marks
        // are earned.
        QCOMPARE(g.gGradeTotal, qint16(10));
        g = GradeProgQuestion(env->root() + QStringLiteral("/set/prog.txt"), context);
        QCOMPARE(g.gGradeTotal, qint16(40));
        // The set's files are gone: the second candidate is graded from what was read for the first.
        QVERIFY(QFile::remove(scoringFile));
        QVERIFY(QFile::remove(answerFile));
        QVERIFY(QFile::remove(env->root() + QStringLiteral("/set/prog.txt")));
        writeCandidate("a.c", "/*found*/\r\na=1\r\n/*found*/\r\nb=2\r\n");
        GradingContext next;
        next.setFiles = &cache;
        g = GradeLineQuestion(scoringFile, answerFile, next);
        // The second candidate writes 'b=2', so both points earn 10 + 20, and the keys come from
        // the cached answer file that is no longer on disk.
        QCOMPARE(g.gGradeTotal, qint16(30));
        QCOMPARE(g.gPointKeys, (QStringList{"a=1", "b=2"}));
        writeCandidate("out.dat", "no\r\n");
        // The cached design record still applies: 'no' lacks 'ok', so the point misses with its
        // own error text.
        g = GradeProgQuestion(env->root() + QStringLiteral("/set/prog.txt"), next);
        QCOMPARE(g.gGradeTotal, qint16(0));
        QCOMPARE(g.gPointErrors, QStringList{"P1"});
        // Without a cache every grading reads the files again.
        g = GradeLineQuestion(scoringFile, answerFile);
        // Without the cache the removed scoring file counts as missing, which leaves no points and
        // no keys.
        QCOMPARE(g.gGradeTotal, qint16(0));
        QCOMPARE(g.gPointKeys, QStringList{});
    }

    void marksField_data()
    {
        QTest::addColumn<QString>("marks");
        QTest::addColumn<int>("score");
        // Marks are converted as in scoring::marks; a field that gives no value scores 0, as does
        // one outside the 16-bit range.
        QTest::newRow("plain") << "10" << 10;
        QTest::newRow("spaces around") << " 7 " << 7;
        QTest::newRow("half to even down") << "2.5" << 2;
        QTest::newRow("half to even up") << "3.5" << 4;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("word") << "ten" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("number and word") << "10 marks" << 0;
        QTest::newRow("out of 16-bit range") << "40000" << 0;
    }

    void marksField()
    {
        GradedQuestion g;
        QFETCH(QString, marks);
        QFETCH(int, score);
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", marks, "found", "a=1", "E1"),
                                                    linePoint("2", "a.c", marks, "found", "b=2", "E2")}));
        // Point 1 is earned and scores its converted marks. Point 2 is missed and scores 0,
        // whatever its marks.
        writeCandidate("a.c", "/*found*/\r\na=1;\r\n/*found*/\r\nb=3;\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        // An earned point never has an error text, whatever its marks field holds.
        QCOMPARE(g.gPointErrors, (QStringList{"", "E2"}));
        QCOMPARE(g.gPointScores, scores({score, 0}));
        QCOMPARE(g.gGradeTotal, qint16(score));
    }

    void sumStaysInSixteenBits()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "30000", "found", "a", "E1"),
                                                    linePoint("2", "a.c", "30000", "found", "b", "E2"),
                                                    linePoint("2", "a.c", "-100", "found", "c", "E3")}));
        writeCandidate("a.c", "/*found*/\r\na\r\n/*found*/\r\nb\r\n/*found*/\r\nc\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        // Each point keeps its own score in full; only the running total is bounded: 30000, then
        // 30000 more would exceed 32767, then -100 gives 29900.
        QCOMPARE(g.gPointScores, scores({30000, 30000, -100}));
        // The addition that would overflow is skipped; the next one is made.
        QCOMPARE(g.gGradeTotal, qint16(29900));
    }

    void gbkTexts()
    {
        GradedQuestion g;
        // Scoring, candidate and answer files are all written in GBK and must come back as the
        // same Unicode text; the marker here is non-ASCII rather than 'found'.
        const QString error = QStringLiteral("第1处填空错误：应为输出“你好”");
        TestEnv::writeGbk(scoringFile,
                          scoringText({linePoint("2", "a.c", "10", "找到", "printf(\"你好\");", error),
                                       linePoint("2", "a.c", "10", "找到", "return0;", QStringLiteral("第2处错误"))}));
        writeCandidate("a.c", QStringLiteral("/* 找到 */\r\nprintf(\"您好\");\r\n/* 找到 */\r\nreturn 0;\r\n"));
        TestEnv::writeGbk(answerFile,
                          QStringLiteral("/***found***/\r\nprintf(\"你好\");\r\n/***found***/\r\nreturn 0;\r\n"));
        // Point 1 misses because the candidate's printf text differs from the expected one in one
        // character. Point 2's containment finds 'return0;' once the line's space is removed.
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointAnswers, (QStringList{QStringLiteral("printf(\"您好\");"), "return 0;"}));
        QCOMPARE(g.gPointErrors, (QStringList{error, ""}));
        QCOMPARE(g.gPointKeys, (QStringList{QStringLiteral("printf(\"你好\");"), "return 0;"}));
        QCOMPARE(g.gGradeTotal, qint16(10));
    }

    void keysFromAnswerFile()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a", "E1"),
                                                    linePoint("2", "a.c", "10", "found", "b", "E2"),
                                                    linePoint("2", "a.c", "10", "found", "c", "E3")}));
        // An empty candidate file gives no answers, so all three points miss, yet the keys are
        // still read.
        writeCandidate("a.c", "");
        // Only lines containing "***found***" are markers; "**found**" is not.
        TestEnv::writeGbk(answerFile,
                          "/**********found**********/\n  a = 1;\n/**found**/\nskip\n/***found***/\n\n\tb = 2;\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        // The '**found**' line and 'skip' yield no key, and the empty line after the last marker
        // is skipped. So three points get only two keys.
        QCOMPARE(g.gPointKeys, (QStringList{"  a = 1;", "\tb = 2;"}));
        QCOMPARE(g.gPointAnswers, QStringList{});
        QCOMPARE(g.gPointErrors, (QStringList{"E1", "E2", "E3"}));
    }

    void missingAnswerFileGivesNoKeys()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a", "E1")}));
        writeCandidate("a.c", "/*found*/\r\na\r\n");
        // A missing answer file only empties the keys; grading against the candidate file goes on
        // and earns the 10.
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointKeys, QStringList{});
        QCOMPARE(g.gGradeTotal, qint16(10));
    }

    void missingCandidateFile()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a", "E1"),
                                                    linePoint("2", "a.c", "10", "found", "b", "E2")}));
        // With no candidate file there are no answers, and every point misses with its own error
        // text.
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointAnswers, QStringList{});
        QCOMPARE(g.gPointScores, scores({0, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{"E1", "E2"}));
    }

    void collectionMovesOnWhileNothingCollected()
    {
        GradedQuestion g;
        // Record 0 names a missing file: record 1's file and marker are used instead.
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "none.c", "10", "found", "a", "E1"),
                                                    linePoint("2", "b.c", "10", "mark", "b", "E2")}));
        writeCandidate("b.c", "mark\r\na\r\nmark\r\nb\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        // Collection falls through to b.c with the marker 'mark' and yields 'a' and 'b'; point 2
        // is paired with 'b' and earns.
        QCOMPARE(g.gPointAnswers, (QStringList{"a", "b"}));
        // Record 0 was graded before anything was collected.
        QCOMPARE(g.gPointScores, scores({0, 10}));
        QCOMPARE(g.gPointErrors, (QStringList{"E1", ""}));
    }

    void onlyFirstRecordNamesTheFile()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a", "E1"),
                                                    linePoint("2", "other.c", "10", "other", "b", "E2")}));
        writeCandidate("a.c", "/*found*/\r\na\r\n/*found*/\r\nb\r\n");
        writeCandidate("other.c", "other\r\nx\r\n");
        // Once record 0's file yields answers, record 1's file name and marker are not used: 'b'
        // comes from a.c, and other.c's 'x' is never taken.
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointAnswers, (QStringList{"a", "b"}));
        QCOMPARE(g.gGradeTotal, qint16(20));
    }

    void trailingSeparatorRecord()
    {
        GradedQuestion g;
        // The {} record is what a trailing '###' produces.
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a", "E1"), {}}));
        writeCandidate("a.c", "/*found*/\r\na\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        // The empty record still counts as a scoring point, so there are two records and two
        // scores.
        QCOMPARE(g.gPointRecords.size(), 2);
        QCOMPARE(g.gPointScores, scores({10, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{"", ""}));
        // The empty record has no error text and is never earned.
        QCOMPARE(g.gPointEarned, (QList<bool>{true, false}));
        QCOMPARE(g.gGradeTotal, qint16(10));
    }

    void recordWithTooFewFieldsEarnsNothing()
    {
        GradedQuestion g;
        // Five fields: the containment would match, but without an error-text field the point is not graded.
        TestEnv::writeGbk(scoringFile, scoringText({{"2", "a.c", "10", "found", "a"},
                                                    linePoint("2", "a.c", "10", "found", "b", "E2")}));
        writeCandidate("a.c", "/*found*/\r\na\r\n/*found*/\r\nb\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointAnswers, (QStringList{"a", "b"}));
        QCOMPARE(g.gPointScores, scores({0, 10}));
        // The short record also gets no error text, because it has no field to take one from.
        QCOMPARE(g.gPointErrors, (QStringList{"", ""}));
    }

    void missingOrEmptyScoringFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }

    void missingOrEmptyScoringFile()
    {
        GradedQuestion g;
        QFETCH(bool, exists);
        // A missing file and an empty one must give the same empty result for both graders.
        if (exists) {
            TestEnv::writeGbk(scoringFile, QString());
        }
        writeCandidate("a.c", "/*found*/\r\na\r\n");
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gGradeTotal, qint16(0));
        QCOMPARE(g.gPointRecords, QStringList{});
        QCOMPARE(g.gPointScores, QList<qint16>{});
        QCOMPARE(g.gPointErrors, QStringList{});
        QCOMPARE(g.gPointKeys, QStringList{});
        // Answer lines are taken per scoring point: without points none are.
        QCOMPARE(g.gPointAnswers, QStringList{});

        // The design grader likewise returns empty lists, with no missing-file message, when there
        // are no points.
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gGradeTotal, qint16(0));
        QCOMPARE(g.gPointScores, QList<qint16>{});
        QCOMPARE(g.gPointErrors, QStringList{});
    }

    // The set's scoring-point and answer files are read the same way: links are followed only inside the unpack
    // folder; anything else counts as a file that could not be read and ends at once.
    void hostileSetFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("regular") << "regular" << true;
        QTest::newRow("link inside the unpack folder") << "inside" << true;
        QTest::newRow("link out of the unpack folder") << "outside" << false;
        QTest::newRow("fifo") << "fifo" << false;
        QTest::newRow("link to /dev/zero") << "zero" << false;
    }
    void hostileSetFiles()
    {
        GradedQuestion g;
        QFETCH(QString, kind);
        QFETCH(bool, read);
        // Links under 'blank' are judged against this folder: '../real' resolves inside it, and a
        // link to 'elsewhere' does not.
        const QString unpack = env->root() + QStringLiteral("/unpack");
        GradingContext context;
        context.unpackFolder = unpack + QStringLiteral("\\");
        const QString points = scoringText({linePoint("2", "a.c", "10", "found", "a", "E1")});
        const QString keys = QStringLiteral("/***found***/\r\na\r\n");
        writeCandidate("a.c", "/*found*/\r\na\r\n");
        TestEnv::writeGbk(unpack + "/real/dfd.txt", points);
        TestEnv::writeGbk(unpack + "/real/da.c", keys);
        TestEnv::writeGbk(env->root() + "/elsewhere/dfd.txt", points);
        TestEnv::writeGbk(env->root() + "/elsewhere/da.c", keys);
        QVERIFY(QDir().mkpath(unpack + "/blank"));
        // Both set files get the same treatment, so each row expects both to be read or both to be
        // listed as unread.
        for (const QString name : {"dfd.txt", "da.c"}) {
            const QString path = unpack + "/blank/" + name;
            if (kind == "regular") {
                QVERIFY(QFile::copy(unpack + "/real/" + name, path));
            } else if (kind == "inside") {
                QVERIFY(QFile::link("../real/" + name, path));
            } else if (kind == "outside") {
                QVERIFY(QFile::link(env->root() + "/elsewhere/" + name, path));
            } else if (kind == "fifo") {
                // A FIFO with no writer would block an ordinary open for reading, and /dev/zero
                // never ends. The five-second bound below catches a grader that tries to read
                // either.
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else if (kind == "zero") {
                QVERIFY(QFile::link("/dev/zero", path));
            }
        }
        QElapsedTimer clock;
        clock.start();
        g = GradeLineQuestion(unpack + "/blank/dfd.txt", unpack + "/blank/da.c", context);
        QVERIFY(clock.elapsed() < 5000);
        // A refused scoring file leaves no points, so no keys and a total of 0; both refused files
        // are listed in context.unread.
        QCOMPARE(g.gGradeTotal, qint16(read ? 10 : 0));
        QCOMPARE(g.gPointKeys, read ? QStringList{"a"} : QStringList{});
        QCOMPARE(context.unread.size(), read ? 0 : 2);
        // Only the candidate's file counts as found in the examinee folder (read when there are scoring points).
        QCOMPARE(context.examineeFilesFound, read ? 1 : 0);
    }

    void pathEscapeRefused_data()
    {
        QTest::addColumn<QString>("name");
        // 'where' is the place the name would resolve to next to the examinee folder, and a
        // readable file is planted there to show it is not read.
        QTest::addColumn<QString>("where"); // Windows or host path at which the name would land
        QTest::newRow("parent") << "..\\a.c"
                                << "C:\\WEXAM\\a.c";
        QTest::newRow("parent, slash") << "../a.c"
                                       << "C:\\WEXAM\\a.c";
        QTest::newRow("parent inside") << "sub\\..\\..\\a.c"
                                       << "C:\\WEXAM\\a.c";
        QTest::newRow("drive letter") << "C:\\a.c"
                                      << "C:\\a.c";
        QTest::newRow("rooted") << "\\a.c"
                                << "C:\\a.c";
        QTest::newRow("absolute host") << "HOST"
                                       << "HOST";
    }

    void pathEscapeRefused()
    {
        GradedQuestion g;
        QFETCH(QString, name);
        QFETCH(QString, where);
        if (name == QLatin1String("HOST")) {
            // HOST stands for an absolute path on this machine, built at run time from the test's
            // root.
            name = where = env->root() + QStringLiteral("/outside.c");
        }
        // The planted file would earn point 'a' and contains 'out.dat' for the design point, so
        // any score would show it had been read.
        TestEnv::writeGbk(where, "/*found*/\r\na\r\nout.dat\r\n");
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", name, "10", "found", "a", "E1")}));
        g = GradeLineQuestion(scoringFile, answerFile);
        QCOMPARE(g.gPointAnswers, QStringList{});
        QCOMPARE(g.gPointErrors, QStringList{"E1"});
        QCOMPARE(g.gGradeTotal, qint16(0));

        // The prog question does not read it either, and does not claim it is missing.
        TestEnv::writeGbk(scoringFile,
                          scoringText({progPoint(name, "20", "out.dat", "P1"), progPoint("x", "20", "a", "P2")}));
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gPointScores, scores({0, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{"P1", "P2"}));
        QCOMPARE(g.gGradeTotal, qint16(0));
    }

    // A candidate's file that is there but is no readable regular file of the examinee folder scores as an
    // unreadable one, ends at once and is listed; a missing file scores as before and is not listed.
    void hostileCandidateFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("progErrors");
        QTest::addColumn<int>("progTotal");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("problem"); // -1: nothing listed
        // Unreadable files give each point its own error text, while missing ones put the
        // missing-file message on point 1 only.
        const QStringList unreadable{"P1", "P2"};
        const QStringList missing{QStringLiteral("结果文件out.dat不存在"), ""};
        QTest::newRow("fifo") << "fifo" << unreadable << 0 << QStringList{} << int(platform::ReadProblem::NotRegular);
        QTest::newRow("link to /dev/zero")
            << "zero" << unreadable << 0 << QStringList{} << int(platform::ReadProblem::LinkOutside);
        QTest::newRow("too large") << "big" << unreadable << 0 << QStringList{} << int(platform::ReadProblem::TooLarge);
        QTest::newRow("link leading outside")
            << "outside" << unreadable << 0 << QStringList{} << int(platform::ReadProblem::LinkOutside);
        // A folder is listed as not regular, yet it scores like a missing file.
        QTest::newRow("folder") << "folder" << missing << 0 << QStringList{} << int(platform::ReadProblem::NotRegular);
        QTest::newRow("missing") << "missing" << missing << 0 << QStringList{} << -1;
        // A link into real/ inside the folder is read normally. 'x' is found and P2's empty
        // expected text is earned, giving 40.
        QTest::newRow("link inside") << "inside" << QStringList{"", ""} << 40 << QStringList{"a"} << -1;
    }
    void hostileCandidateFiles()
    {
        GradedQuestion g;
        QFETCH(QString, kind);
        QFETCH(QStringList, progErrors);
        QFETCH(int, progTotal);
        QFETCH(QStringList, answers);
        QFETCH(int, problem);
        // Host path of the examinee folder, where the hostile entries are made; the real files sit
        // in its 'real' subfolder.
        const QString folder = TestEnv::host(examinee);
        const QString lineScoring = env->root() + QStringLiteral("/set/line.txt");
        TestEnv::writeGbk(lineScoring, scoringText({linePoint("2", "a.c", "10", "found", "a", "E1")}));
        TestEnv::writeGbk(scoringFile,
                          scoringText({progPoint("out.dat", "20", "x", "P1"), progPoint("out.dat", "20", "", "P2")}));
        writeCandidate("real/a.c", "/*found*/\r\na\r\n");
        writeCandidate("real/out.dat", "x\r\n");
        TestEnv::writeGbk(env->root() + "/elsewhere/a.c", "/*found*/\r\na\r\n");
        TestEnv::writeGbk(env->root() + "/elsewhere/out.dat", "x\r\n");
        for (const QString name : {"a.c", "out.dat"}) {
            const QString path = folder + QLatin1Char('/') + name;
            if (kind == "fifo") {
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else if (kind == "zero") {
                QVERIFY(QFile::link("/dev/zero", path));
            } else if (kind == "big") {
                QFile big(path);
                QVERIFY(big.open(QIODevice::WriteOnly));
                // One byte over the read limit is enough for the file to be refused as too large.
                QVERIFY(big.resize(platform::maxReadBytes + 1));
            } else if (kind == "outside") {
                QVERIFY(QFile::link(env->root() + "/elsewhere/" + name, path));
            } else if (kind == "folder") {
                QVERIFY(QDir().mkpath(path));
            } else if (kind == "inside") {
                QVERIFY(QFile::link("real/" + name, path));
            }
        }

        QElapsedTimer clock;
        clock.start();
        GradingContext context;
        g = GradeLineQuestion(lineScoring, answerFile, context);
        QCOMPARE(g.gPointAnswers, answers);
        QCOMPARE(g.gGradeTotal, qint16(answers.isEmpty() ? 0 : 10));
        g = GradeProgQuestion(scoringFile, context);
        QCOMPARE(g.gPointErrors, progErrors);
        QCOMPARE(g.gGradeTotal, qint16(progTotal));
        // Both graders together must finish within five seconds, which a blocking FIFO open or an
        // endless read would exceed.
        QVERIFY(clock.elapsed() < 5000);

        // Files are listed by their examinee-folder path as the grader names them, not by the host
        // path.
        QList<std::pair<QString, int>> listed;
        for (const UnreadFile &u : std::as_const(context.unread)) {
            listed.append({u.path, int(u.problem)});
        }
        QList<std::pair<QString, int>> expected;
        if (problem >= 0) {
            expected = {{platform::paths::join(examinee, "a.c"), problem},
                        {platform::paths::join(examinee, "out.dat"), problem}};
        }
        QCOMPARE(listed, expected);
        // Something of each name is there, unless both are missing.
        QCOMPARE(context.examineeFilesFound, kind == "missing" ? 0 : 2);
    }

    // A context lists each file once however often it is read; another context keeps a list of its own.
    void unreadFilesListedOncePerContext()
    {
        TestEnv::writeGbk(scoringFile, scoringText({progPoint("out.dat", "20", "x", "P1")}));
        // A folder named out.dat is an entry that exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(TestEnv::host(platform::paths::join(examinee, "out.dat"))));
        GradingContext context;
        GradeProgQuestion(scoringFile, context);
        GradeProgQuestion(scoringFile, context);
        // Grading twice with one context still lists the folder only once.
        QCOMPARE(context.unread.size(), 1);
        GradingContext other;
        GradeProgQuestion(scoringFile, other);
        QCOMPARE(other.unread.size(), 1);
        QCOMPARE(context.unread.size(), 1);
    }

    void examineeFolderParameter()
    {
        GradedQuestion g;
        // The explicit folder replaces the default examinee folder for both graders, and its name
        // contains a space.
        const QString folder = env->root() + QStringLiteral("/candidate 1");
        TestEnv::writeGbk(folder + "/a.c", "/*found*/\r\na\r\n");
        TestEnv::writeGbk(folder + "/out.dat", "sum=1\r\n");
        TestEnv::writeGbk(scoringFile, scoringText({linePoint("2", "a.c", "10", "found", "a", "E1")}));
        g = GradeLineQuestion(scoringFile, answerFile, folder);
        QCOMPARE(g.gGradeTotal, qint16(10));
        TestEnv::writeGbk(scoringFile, scoringText({progPoint("out.dat", "40", "sum=1", "P1")}));
        g = GradeProgQuestion(scoringFile, folder);
        QCOMPARE(g.gGradeTotal, qint16(40));
        // The default folder holds neither file.
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gPointErrors, QStringList{QStringLiteral("结果文件out.dat不存在")});
    }

    void prog_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("earned");
        QTest::addColumn<QString>("key");    // the expected text kept for the feedback
        QTest::addColumn<QString>("answer"); // the line of the result file shown beside it
        // The result file's lines are joined with nothing between them before the search. So
        // 'x=1\r\ny=2' becomes 'x=1y=2', where '1y=2' is found and 'x=1 y=2' is not.
        QTest::newRow("joined lines") << "x=1\r\ny=2\r\n"
                                      << "1y=2" << true << "1y=2"
                                      << "";
        QTest::newRow("joined lines, spaced") << "x=1\r\ny=2\r\n"
                                              << "x=1 y=2" << false << "x=1 y=2"
                                              << "x=1";
        // Joining also lets output that wraps onto a new line still match across the break.
        QTest::newRow("output broken over lines") << "12345\r\n67890\r\n"
                                                  << "4567" << true << "4567"
                                                  << "";
        QTest::newRow("LF only") << "123\n456\n"
                                 << "3456" << true << "3456"
                                 << "";
        QTest::newRow("CR only") << "123\r456\r"
                                 << "3456" << true << "3456"
                                 << "";
        // '457' is not in '123456'; the missed point is shown beside '456'.
        QTest::newRow("CR only, missed") << "123\r456\r"
                                         << "457" << false << "457"
                                         << "456";
        // '$' splits the expected text into parts that must all occur in the joined text, in any
        // order.
        QTest::newRow("all parts, any order") << "avg=3\r\nsum=15\r\n"
                                              << "sum=15$avg=3" << true << "sum=15$avg=3"
                                              << "";
        // For a missed multi-part point the key is the part that was not found, not the whole
        // expected text.
        QTest::newRow("one part missing") << "sum=15\r\n"
                                          << "sum=15$avg=3" << false << "avg=3"
                                          << "sum=15";
        QTest::newRow("first part missing") << "avg=3\r\n"
                                            << "sum=15$avg=3" << false << "sum=15"
                                            << "avg=3";
        // Unlike the line questions, nothing is compacted on either side, and case matters.
        QTest::newRow("no spaces removed in result") << "x = 1\r\n"
                                                     << "x=1" << false << "x=1"
                                                     << "x = 1";
        QTest::newRow("no spaces removed in expected") << "x=1\r\n"
                                                       << "x = 1" << false << "x = 1"
                                                       << "x=1";
        QTest::newRow("case sensitive") << "SUM=1\r\n"
                                        << "sum=1" << false << "sum=1"
                                        << "SUM=1";
        // An empty but existing result file misses with the point's own error text, and its answer
        // is an empty string rather than no entry.
        QTest::newRow("empty result file") << ""
                                           << "x" << false << "x"
                                           << "";
    }

    void prog()
    {
        GradedQuestion g;
        QFETCH(QString, result);
        QFETCH(QString, expected);
        QFETCH(bool, earned);
        QFETCH(QString, key);
        QFETCH(QString, answer);
        TestEnv::writeGbk(scoringFile, scoringText({progPoint("out.dat", "40", expected, "P1")}));
        writeCandidate("out.dat", result);
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gPointScores, scores({earned ? 40 : 0}));
        QCOMPARE(g.gPointErrors, QStringList{earned ? QString() : QStringLiteral("P1")});
        QCOMPARE(g.gPointEarned, QList<bool>{earned});
        QCOMPARE(g.gGradeTotal, qint16(earned ? 40 : 0));
        // For the feedback only: the expected text, and for a missed point the line the program wrote instead.
        QCOMPARE(g.gPointKeys, QStringList{key});
        QCOMPARE(g.gPointAnswers, QStringList{answer});
    }

    // Each missed group is shown beside the line the program wrote for that group: the one line that starts most
    // like it; a group the program wrote nothing for has no line (not another group's).
    void progFeedbackFindsTheGroupsLine()
    {
        TestEnv::writeGbk(scoringFile,
                          scoringText({progPoint("OUT.DAT", "10", "#1:a1b1;", QStringLiteral("第1组数据结果错误")),
                                       progPoint("OUT.DAT", "10", "#2:a2c1;", QStringLiteral("第2组数据结果错误")),
                                       progPoint("OUT.DAT", "10", "#3:a4b4;", QStringLiteral("第3组数据结果错误")),
                                       progPoint("OUT.DAT", "10", "#4:e1;", QStringLiteral("第4组数据结果错误"))}));
        // Groups out of order, group 3 wrong, group 4 missing.
        writeCandidate("OUT.DAT", "#3:a4b5;\r\n\r\n#2:a2c1;\r\n#1:a1b1;\r\n");
        // Groups 1 and 2 are found though written out of order; the empty line adds nothing to the
        // joined text.
        const GradedQuestion g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gPointScores, scores({10, 10, 0, 0}));
        QCOMPARE(g.gGradeTotal, qint16(20));
        QCOMPARE(g.gPointKeys, (QStringList{"#1:a1b1;", "#2:a2c1;", "#3:a4b4;", "#4:e1;"}));
        // Group 3 is shown beside '#3:a4b5;', which shares '#3:a4b' with its key. For group 4
        // every line shares only '#', and its answer is empty.
        QCOMPARE(g.gPointAnswers, (QStringList{"", "", "#3:a4b5;", ""}));
    }

    void progSeveralPoints()
    {
        GradedQuestion g;
        // Field 0 of records other than record 0 is ignored; a trailing "###" adds an ungraded record.
        TestEnv::writeGbk(scoringFile, scoringText({progPoint("OUT.DAT", "10", "a=1", "P1"),
                                                    progPoint("other.dat", "15", "b=2", "P2"),
                                                    progPoint("other.dat", "15", "c=3", QStringLiteral("第3点错误")),
                                                    {}}));
        // 'a=1' and 'b=2' are both in OUT.DAT. 'c=3' is only in other.dat, which is never read, so
        // point 3 misses.
        writeCandidate("OUT.DAT", "a=1 b=2\r\n");
        writeCandidate("other.dat", "c=3\r\n");
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gPointScores, scores({10, 15, 0, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{"", "", QStringLiteral("第3点错误"), ""}));
        QCOMPARE(g.gGradeTotal, qint16(25));
        // The empty record has an empty key, so keys and answers keep one entry per record.
        QCOMPARE(g.gPointKeys, (QStringList{"a=1", "b=2", "c=3", ""}));
        QCOMPARE(g.gPointAnswers, (QStringList{"", "", "", ""}));
    }

    void progMissingResultFile()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile,
                          scoringText({progPoint("out.dat", "20", "x", "P1"), progPoint("out.dat", "20", "y", "P2")}));
        // With the file missing, only point 1 carries the missing-file message, and keys and
        // answers are empty lists rather than one entry per point.
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gGradeTotal, qint16(0));
        QCOMPARE(g.gPointScores, scores({0, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{QStringLiteral("结果文件out.dat不存在"), ""}));
        QCOMPARE(g.gPointEarned, (QList<bool>{false, false}));
        QCOMPARE(g.gPointKeys, QStringList{});
        QCOMPARE(g.gPointAnswers, QStringList{});
    }

    // An empty result-file name names no file in the examinee folder: the result file does not exist.
    void progEmptyResultFileName()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({progPoint("", "20", "x", "P1"), progPoint("", "20", "y", "P2")}));
        writeCandidate("out.dat", "x y\r\n");
        // An empty name gives the same missing-file message with nothing where the file name goes,
        // even though out.dat exists.
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gGradeTotal, qint16(0));
        QCOMPARE(g.gPointScores, scores({0, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{QStringLiteral("结果文件不存在"), ""}));
    }

    void progResultFileIsAFolder()
    {
        GradedQuestion g;
        TestEnv::writeGbk(scoringFile, scoringText({progPoint("out.dat", "20", "x", "P1")}));
        // A folder where the result file should be scores as missing, with the message naming
        // out.dat.
        QDir().mkpath(TestEnv::host(platform::paths::join(examinee, "out.dat")));
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gPointErrors, QStringList{QStringLiteral("结果文件out.dat不存在")});
    }

    void progGbk()
    {
        GradedQuestion g;
        // A non-ASCII result-file name must reach the same file from the GBK scoring record. Once
        // the file is removed, the name appears inside the missing-file message.
        TestEnv::writeGbk(scoringFile, scoringText({progPoint("结果.dat", "40", QStringLiteral("总和=15"),
                                                              QStringLiteral("输出错误"))}));
        writeCandidate(QStringLiteral("结果.dat"), QStringLiteral("总和=15\r\n"));
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gGradeTotal, qint16(40));
        QFile::remove(TestEnv::host(platform::paths::join(examinee, QStringLiteral("结果.dat"))));
        g = GradeProgQuestion(scoringFile);
        QCOMPARE(g.gPointErrors, QStringList{QStringLiteral("结果文件结果.dat不存在")});
    }

    void progUnreadableResultFile()
    {
        GradedQuestion g;
        // A socket exists as a file but cannot be opened for reading, whoever runs the test.
        TestEnv::writeGbk(scoringFile,
                          scoringText({progPoint("out.dat", "20", "x", "P1"), progPoint("out.dat", "20", "", "P2")}));
        // Creates the examinee folder so that bind has a directory in which to make the socket.
        writeCandidate("other", "");
        const QByteArray host = QFile::encodeName(TestEnv::host(platform::paths::join(examinee, "out.dat")));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must fit in sun_path with room for the terminating zero, which the
        // zero-initialized address supplies.
        QVERIFY(size_t(host.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, host.constData(), size_t(host.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        // The socket exists, so this is not the missing case. Each point misses with its own
        // error, and P2's empty expected text is not earned without a readable file.
        g = GradeProgQuestion(scoringFile);
        ::close(fd);
        QCOMPARE(g.gPointScores, scores({0, 0}));
        QCOMPARE(g.gPointErrors, (QStringList{"P1", "P2"}));
    }

    void removeSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // RemoveSpaces works in place and removes only ASCII spaces wherever they are. Tabs and
        // the ideographic space U+3000 stay, so ' a\t b ' becomes 'a\tb'.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("spaces only") << "   "
                                     << "";
        QTest::newRow("tabs kept") << " a\t b "
                                   << "a\tb";
        QTest::newRow("ideographic space kept") << "a\u3000b c"
                                                << "a\u3000bc";
    }

    void removeSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        RemoveSpaces(text);
        QCOMPARE(text, result);
    }
};

QTEST_GUILESS_MAIN(TcGradeTest)
#include "tst_tcgrade.moc"
