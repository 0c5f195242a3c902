/*
 * Drives whole edit-compile-run cycles through grading::editor::runInFolder and the EditorRun
 * service, and checks the RunOutcome each one returns: its stage, diagnostics with line, column
 * and hint, decoded output, notes and written files. init gives each test a fresh TestEnv with an
 * empty exam folder. write() stores sources there the way Turbo C saves them, and run() compiles
 * and runs one file with the editor settings unless a test passes tighter ones. The bank tests go
 * on to grade the result file with TcGrade. The whole case is guarded by SKIP_UNLESS_PROGRAMS_RUN
 * in initTestCase.
 */
#include "Programs.h"
#include "TestEnv.h"

#include "grading/EditorRun.h"
#include "grading/TcGrade.h"
#include "platform/Gbk.h"
#include "platform/Sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <iterator>

using namespace zelt;
using desk::editor::Diagnostic;
using desk::editor::RunOutcome;

namespace
{

// A program as Turbo C saves it: GBK with CR LF line ends.
QByteArray dosSource(const QString &text)
{
    // The text is encoded to GBK first and every LF byte is replaced afterwards. Sources given to
    // it should therefore use bare LF, or each CR would end up doubled.
    QByteArray bytes = platform::gbk::encode(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

// Returns an empty string when the bank file cannot be opened. A missing bank file therefore shows
// up later as an empty program or scoring text, not as an error here.
QString bankFile(const QString &relative)
{
    QFile f(QStringLiteral(ZELT_SOURCE_DIR "/bank/") + relative);
    if (!f.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// The program writes and flushes a line to OUT.DAT before looping forever. A file therefore exists
// while the run is killed, which lets the tests check that a timed-out run brings nothing back
// into the folder.
const char *const endless = "#include <stdio.h>\nint main(void)\n{\n    FILE *f = fopen(\"OUT.DAT\", \"w\");\n"
                            "    fprintf(f, \"x\\n\");\n    fflush(f);\n    for (;;) { }\n    return 0;\n}\n";

} // namespace

class TestEditorRun : public QObject
{
    Q_OBJECT

  private:
    // A new environment is made for every test in init and dropped in cleanup, so no file written
    // by one test is seen by the next.
    std::unique_ptr<TestEnv> env;
    QString folder;

    void write(const QString &name, const QString &text)
    {
        TestEnv::writeFile(folder + QLatin1Char('/') + name, dosSource(text));
    }
    // An empty input means an empty input box. The settings default to the editor's own, and the
    // timeout tests pass copies with lower limits instead.
    desk::editor::RunOutcome run(const QString &name, const QString &input = QString(),
                                 const grading::runner::Settings &settings = grading::editor::editorSettings())
    {
        return grading::editor::runInFolder(folder, {name, input}, settings);
    }
    // line is 1-based. Asking for a line past the end gives an empty string, because section picks
    // a single field.
    static QString lineOf(const QString &text, int line) { return text.section(QLatin1Char('\n'), line - 1, line - 1); }

  private Q_SLOTS:
    void initTestCase() { SKIP_UNLESS_PROGRAMS_RUN(); }
    void init()
    {
        env = std::make_unique<TestEnv>();
        folder = env->root() + QStringLiteral("/exam");
        QVERIFY(QDir().mkpath(folder));
    }
    void cleanup() { env.reset(); }

    // An error is reported with its line and its column counted in characters, also after Chinese text.
    void errorNamesLineAndCharacterColumn()
    {
        const QString text = QStringLiteral("#include <stdio.h>\n/* 求和程序 */\nint main(void)\n{\n"
                                            "    int x = 1; /* 中文注释 */ y = 2;\n    return x;\n}\n");
        write(QStringLiteral("MODI1.C"), text);
        const desk::editor::RunOutcome o = run(QStringLiteral("MODI1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Failed);
        QVERIFY(o.summary.startsWith(QStringLiteral("编译失败")));
        QVERIFY(!o.diagnostics.isEmpty());
        const desk::editor::Diagnostic &first = o.diagnostics.first();
        QCOMPARE(first.kind, desk::editor::Diagnostic::Kind::Error);
        QCOMPARE(first.line, 5);
        QCOMPARE(first.column, lineOf(text, 5).indexOf(QLatin1Char('y')) + 1);
        QVERIFY2(first.text.contains(QLatin1String("'y' undeclared")), qPrintable(first.text));
        // A failed compile runs nothing, so no file may be reported as written.
        QVERIFY(o.writtenFiles.isEmpty());
    }

    // What Turbo C would not take is reported on its line, although this compiler builds and runs it.
    void turboCConcerns_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("concern");
        QTest::newRow("// comment") << "    int a = 1; // 注释\n    return a - 1;"
                                    << int(desk::editor::Diagnostic::Concern::NotC89);
        QTest::newRow("declaration after a statement") << "    int a;\n    a = 0;\n    int b = a;\n    return b;"
                                                       << int(desk::editor::Diagnostic::Concern::NotC89);
        QTest::newRow("function without declaration")
            << "    return abs(0);" << int(desk::editor::Diagnostic::Concern::Implicit);
    }
    void turboCConcerns()
    {
        QFETCH(QString, body);
        QFETCH(int, concern);
        write(QStringLiteral("BLANK1.C"), QStringLiteral("int main(void)\n{\n") + body + QStringLiteral("\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("BLANK1.C"));
        // These constructs must still build and run with exit code 0, because a Turbo C concern is
        // only a warning.
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Ran);
        QCOMPARE(o.exitCode, 0);
        const auto hit =
            std::find_if(o.diagnostics.begin(), o.diagnostics.end(), [&](const desk::editor::Diagnostic &d) {
                return int(d.concern) == concern && d.kind == desk::editor::Diagnostic::Kind::Warning;
            });
        QVERIFY2(hit != o.diagnostics.end(), qPrintable(o.compilerOutput));
        QVERIFY(hit->line >= 3);
        QVERIFY(hit->line <= 2 + body.count(QLatin1Char('\n')) + 1);
    }

    // A call of a function nobody defined fails at the linker, which names the line of the call.
    void missingFunctionFailsAtItsLine()
    {
        write(QStringLiteral("PROG1.C"), QStringLiteral("void fun(int n);\nint main(void)\n{\n    fun(3);\n"
                                                        "    return 0;\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Failed);
        const auto hit =
            std::find_if(o.diagnostics.begin(), o.diagnostics.end(), [](const desk::editor::Diagnostic &d) {
                return d.text.contains(QLatin1String("undefined reference"));
            });
        QVERIFY2(hit != o.diagnostics.end(), qPrintable(o.compilerOutput));
        QCOMPARE(hit->kind, desk::editor::Diagnostic::Kind::Error);
        QCOMPARE(hit->line, 4);
    }

    // The frequent compiler messages come with a Chinese explanation of what is wrong and what to do.
    void compilerMessagesExplained_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("hint");
        QTest::newRow("undeclared name") << "    int x = 1;\n    y = x;"
                                         << "'y' undeclared"
                                         << "“y”没有定义";
        QTest::newRow("missing semicolon") << "    int x = 1\n    x++;"
                                           << "expected"
                                           << "缺少分号";
        QTest::newRow("implicit declaration") << "    int n = fun(2);\n    n++;"
                                              << "implicit declaration of function 'fun'"
                                              << "“fun”在调用之前没有声明";
        QTest::newRow("library function without its header") << "    int n = (int)strlen(\"ab\");\n    n++;"
                                                             << "implicit declaration of function 'strlen'"
                                                             << "#include <string.h>";
        QTest::newRow("pointer from integer") << "    int a = 3;\n    int *p;\n    p = a;\n    *p = 0;"
                                              << "makes pointer from integer"
                                              << "把整数当作指针";
        QTest::newRow("incompatible types") << "    double d;\n    char s[4];\n    d = s;"
                                            << "incompatible types"
                                            << "类型不匹配";
        QTest::newRow("too few arguments") << "    int n = add(1);\n    n++;"
                                           << "too few arguments"
                                           << "实参太少";
        QTest::newRow("misspelt function") << "    prinft(\"a\");"
                                           << "undefined reference to"
                                           << "“prinft”";
        QTest::newRow("redefinition") << "    int x;\n    int x;"
                                      << "redeclaration of 'x'"
                                      << "重复声明";
        QTest::newRow("unterminated comment") << "    int x = 0; /* 注释"
                                              << "unterminated comment"
                                              << "“*/”";
        QTest::newRow("unterminated string") << "    char *s = \"abc;\n    s++;"
                                             << "missing terminating"
                                             << "双引号";
        QTest::newRow("missing brace") << "    if (1) {\n        return 0;"
                                       << "end of input"
                                       << "缺少右花括号“}”";
        QTest::newRow("= for ==") << "    int a = 1;\n    if (a + 1 = 2) a = 0;"
                                  << "lvalue required"
                                  << "“==”";
    }
    void compilerMessagesExplained()
    {
        QFETCH(QString, body);
        QFETCH(QString, message);
        QFETCH(QString, hint);
        // The stage is not checked. A row only needs some diagnostic whose text contains the
        // message, and that diagnostic's hint must contain the expected fragment.
        write(QStringLiteral("PROG1.C"),
              QStringLiteral("int add(int a, int b) { return a + b; }\nint main(void)\n{\n") + body +
                  QStringLiteral("\n    return 0;\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
        const auto hit = std::find_if(o.diagnostics.begin(), o.diagnostics.end(),
                                      [&](const desk::editor::Diagnostic &d) { return d.text.contains(message); });
        QVERIFY2(hit != o.diagnostics.end(), qPrintable(o.compilerOutput));
        QVERIFY2(hit->hint.contains(hint), qPrintable(hit->text + QStringLiteral(" -> ") + hit->hint));
    }

    // A full-width character outside comments and strings is listed once, at its character column, and named
    // with the half-width character it should be.
    void fullWidthPunctuationNamed_data()
    {
        // The first row also has Chinese text inside a string literal, and the file opens with a
        // Chinese comment. Neither may be reported, because only full-width characters outside
        // comments and strings count.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("right");
        QTest::newRow("semicolon") << "    char *s = \"中文\"; int x = 1；"
                                   << "；"
                                   << ";";
        QTest::newRow("parenthesis") << "    int x = （1 + 2);"
                                     << "（"
                                     << "(";
        QTest::newRow("comma") << "    int x = 1，y = 2;"
                               << "，"
                               << ",";
    }
    void fullWidthPunctuationNamed()
    {
        QFETCH(QString, line);
        QFETCH(QString, wrong);
        QFETCH(QString, right);
        write(QStringLiteral("MODI1.C"),
              QStringLiteral("/* 全角符号 */\nint main(void)\n{\n") + line + QStringLiteral("\n    return 0;\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("MODI1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Failed);
        // The diagnostics are filtered down to those starting with "stray", and exactly one is
        // allowed. A character that spans several bytes must therefore be listed once, not once
        // per byte.
        QList<desk::editor::Diagnostic> stray;
        std::copy_if(o.diagnostics.begin(), o.diagnostics.end(), std::back_inserter(stray),
                     [](const desk::editor::Diagnostic &d) { return d.text.startsWith(QLatin1String("stray")); });
        QCOMPARE(stray.size(), 1);
        QCOMPARE(stray.first().line, 4);
        // The column is the character index plus one. In "    int x = （1 + 2);" the '（' is at
        // index 12, giving column 13.
        QCOMPARE(stray.first().column, line.indexOf(wrong) + 1);
        QVERIFY2(stray.first().hint.contains(QStringLiteral("“") + wrong + QStringLiteral("”是中文（全角）符号")),
                 qPrintable(stray.first().hint));
        QVERIFY2(stray.first().hint.contains(QStringLiteral("应改为英文的“") + right + QStringLiteral("”")),
                 qPrintable(stray.first().hint));
    }

    // A program without main() (misspelt) is reported by the linker without a line, and explained.
    void missingMainExplained()
    {
        write(QStringLiteral("PROG1.C"), QStringLiteral("int mian(void)\n{\n    return 0;\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Failed);
        QCOMPARE(o.diagnostics.size(), 1);
        QCOMPARE(o.diagnostics.first().line, 0);
        QVERIFY2(o.diagnostics.first().hint.contains(QStringLiteral("没有 main 函数")), qPrintable(o.compilerOutput));
    }

    // A run that crashes or never ends keeps what it printed up to then, also without a line end, and says in
    // Chinese what probably went wrong.
    void badRunKeepsOutputAndExplains_data()
    {
        // n is 0 and p is NULL, and both are volatile so the compiler cannot fold the fault away.
        // "第一行\n" is printed and then "半行" without a line end before the fault line. Each row then
        // ends abnormally: the loop times out, the store through p crashes, and 10 / n divides by
        // zero.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("hint");
        QTest::newRow("endless loop") << "    for (;;) { n++; }" << int(desk::editor::RunOutcome::Stage::TimedOut)
                                      << "死循环";
        QTest::newRow("null pointer") << "    *p = n;" << int(desk::editor::RunOutcome::Stage::Crashed) << "段错误";
        QTest::newRow("division by zero")
            << "    n = 10 / n;" << int(desk::editor::RunOutcome::Stage::Crashed) << "除以 0";
    }
    void badRunKeepsOutputAndExplains()
    {
        QFETCH(QString, fault);
        QFETCH(int, stage);
        QFETCH(QString, hint);
        write(QStringLiteral("PROG1.C"),
              QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    volatile int n = 0;\n"
                             "    int *volatile p = NULL;\n    printf(\"第一行\\n\");\n    printf(\"半行\");\n") +
                  fault + QStringLiteral("\n    printf(\"%d\", *p);\n    return 0;\n}\n"));
        // Lower limits of 1.5 s wall time and 1 s of processor time keep the endless-loop row
        // short.
        grading::runner::Settings s = grading::editor::editorSettings();
        s.run.wallMs = 1500;
        s.run.cpuSeconds = 1;
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"), QString(), s);
        QCOMPARE(int(o.stage), stage);
        // The expected output is exactly what was printed before the fault, including the half
        // line with no line end.
        QCOMPARE(o.standardOutput, QStringLiteral("第一行\n半行"));
        QVERIFY2(o.hint.contains(hint), qPrintable(o.summary + QStringLiteral(" / ") + o.hint));
    }

    // Output written in small pieces (unbuffered, as at a console) up to near the output limit still runs to its
    // end within the time limits.
    void muchOutputRunsToItsEnd()
    {
        // 120000 iterations each print one digit and a space, so exactly 240000 characters must
        // come back and the stage must be Ran.
        write(QStringLiteral("PROG1.C"),
              QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    int i;\n"
                             "    for (i = 0; i < 120000; i++) printf(\"%d \", i % 10);\n    return 0;\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Ran);
        QCOMPARE(o.standardOutput.size(), 240000);
    }

    // A program that reads standard input while the input box is empty is told so; one given its input, or one
    // that reads nothing, is not.
    void readingEmptyInputNoted_data()
    {
        // Three separate results must agree with the noted column: readPastInput, the note saying
        // the program waited on an empty box, and the end-of-input hint.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("noted");
        const QString reads = QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    int a = 0, b = 0;\n"
                                             "    printf(\"请输入两个整数：\");\n    scanf(\"%d%d\", &a, &b);\n"
                                             "    printf(\"%d\\n\", a + b);\n    return 0;\n}\n");
        const QString readsChar = QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    int c = getchar();\n"
                                                 "    return c == EOF ? 1 : 0;\n}\n");
        const QString readsNothing =
            QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    printf(\"hello\\n\");\n    return 0;\n}\n");
        QTest::newRow("scanf, empty box") << reads << QString() << true;
        // A box holding only blanks and a line end counts as empty here, because scanf still finds
        // no number in it.
        QTest::newRow("scanf, blank box") << reads << QStringLiteral("  \n") << true;
        QTest::newRow("getchar, empty box") << readsChar << QString() << true;
        QTest::newRow("scanf, input given") << reads << QStringLiteral("3 4\n") << false;
        QTest::newRow("no reading") << readsNothing << QString() << false;
    }
    void readingEmptyInputNoted()
    {
        QFETCH(QString, program);
        QFETCH(QString, input);
        QFETCH(bool, noted);
        write(QStringLiteral("BLANK1.C"), program);
        const desk::editor::RunOutcome o = run(QStringLiteral("BLANK1.C"), input);
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Ran);
        QCOMPARE(o.readPastInput, noted);
        QCOMPARE(o.notes.contains(QStringLiteral("程序在等待输入，但输入框是空的")), noted);
        QCOMPARE(o.hint.contains(QStringLiteral("读到的是输入结束")), noted);
        QVERIFY(o.writtenFiles.isEmpty());
        if (input.startsWith(QLatin1Char('3'))) {
            // With "3 4" the program prints its prompt and then 7. The prompt has no line end and
            // the input is not echoed, so the two are joined.
            QCOMPARE(o.standardOutput, QStringLiteral("请输入两个整数：7\n"));
        }
    }

    // Standard input reopened from a file (freopen) still reads that file.
    void reopenedStandardInput()
    {
        // The input box stays empty, but standard input is reopened from IN.DAT holding 21. The
        // output must be 42, and reading from the file must not count as reading past the box's
        // input.
        write(QStringLiteral("IN.DAT"), QStringLiteral("21\n"));
        write(QStringLiteral("PROG1.C"),
              QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    int n = 0;\n"
                             "    if (freopen(\"IN.DAT\", \"r\", stdin) == NULL) return 1;\n"
                             "    scanf(\"%d\", &n);\n    printf(\"%d\\n\", n * 2);\n    return 0;\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Ran);
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.standardOutput, QStringLiteral("42\n"));
        QVERIFY(!o.readPastInput);
    }

    // Typed input reaches the program, its output comes back decoded as GBK, and its exit status is reported.
    void inputOutputAndExitStatus()
    {
        // "30 12" gives "和=42\n", and that Chinese character only comes back intact if the output
        // is decoded as GBK. The return value 3 must appear both as the exit code and in the
        // summary.
        write(QStringLiteral("BLANK1.C"), QStringLiteral("#include <stdio.h>\nint main(void)\n{\n    int a, b;\n"
                                                         "    if (scanf(\"%d%d\", &a, &b) != 2) return 2;\n"
                                                         "    printf(\"和=%d\\n\", a + b);\n    return 3;\n}\n"));
        const desk::editor::RunOutcome o = run(QStringLiteral("BLANK1.C"), QStringLiteral("30 12\n"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Ran);
        QCOMPARE(o.standardOutput, QStringLiteral("和=42\n"));
        QCOMPARE(o.exitCode, 3);
        QCOMPARE(o.summary, QStringLiteral("编译成功，运行结束（返回值 3）"));

        // Without input scanf does not read two numbers, so the program returns 2.
        const desk::editor::RunOutcome noInput = run(QStringLiteral("BLANK1.C"));
        QCOMPARE(noInput.exitCode, 2);
    }

    // A program that never ends is stopped at the time limit; what it wrote is not put into the examinee folder.
    void endlessProgramTimesOut()
    {
        write(QStringLiteral("PROG1.C"), QString::fromLatin1(endless));
        grading::runner::Settings s = grading::editor::editorSettings();
        // The 15 s bound on elapsed time is far above the 1.5 s wall limit. It only catches a run
        // that is not stopped at all.
        s.run.wallMs = 1500;
        s.run.cpuSeconds = 1;
        QElapsedTimer clock;
        clock.start();
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"), QString(), s);
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::TimedOut);
        QCOMPARE(o.summary, QStringLiteral("运行超时"));
        QVERIFY(clock.elapsed() < 15000);
        // The program did write and flush OUT.DAT in its own copy of the folder, but a timed-out
        // run must not copy it back into the folder.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/OUT.DAT")));
        QVERIFY(o.writtenFiles.isEmpty());
    }

    // The editor's service runs on a thread of its own and can be stopped long before the time limit.
    void serviceRunsAsideAndStops()
    {
        write(QStringLiteral("PROG1.C"), QString::fromLatin1(endless));
        grading::runner::Settings s = grading::editor::editorSettings();
        // The limits are 60 s, so only stop() can end the run within the 20 s wait.
        s.run.wallMs = 60000;
        s.run.cpuSeconds = 60;
        grading::editor::EditorRun service(folder, {}, s);
        QSignalSpy finished(&service, &desk::editor::CodeService::finished);
        QVERIFY(service.start({QStringLiteral("PROG1.C"), QString()}));
        QVERIFY(service.busy());
        // A second start while a run is in progress must be refused.
        QVERIFY(!service.start({QStringLiteral("PROG1.C"), QString()})); // one at a time
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1500); // the event loop runs meanwhile: the caller's thread is not held
        service.stop();
        QVERIFY(finished.wait(20000));
        QVERIFY(clock.elapsed() < 20000);
        // This takes the first emission of finished and its first argument, converted from
        // QVariant to RunOutcome.
        const auto o = finished.first().first().value<desk::editor::RunOutcome>();
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Stopped);
        QVERIFY(!service.busy());
    }

    // The design program of a set of the bank, run from the editor, leaves its result file in the examinee folder
    // where grading finds it: the reference answer earns full marks, the handed-out program without fun() less.
    void designProgramOfRealSet_data()
    {
        QTest::addColumn<QString>("set");
        QTest::newRow("set 1") << "TC001";
        QTest::newRow("set 5 (no input file)") << "TC005";
        QTest::newRow("set 8") << "TC008";
    }
    void designProgramOfRealSet()
    {
        QFETCH(QString, set);
        // The scoring file is kept outside the examinee folder and stored as GBK, in the form
        // GradeProgQuestion reads.
        const QString scoring = env->root() + QStringLiteral("/set/dfd.txt");
        TestEnv::writeGbk(scoring, bankFile(set + QStringLiteral("/prog/dfd.txt")));
        // IN.DAT is copied only when the set ships one. TC005 has none, so that row runs with the
        // file absent.
        if (QFile::exists(QStringLiteral(ZELT_SOURCE_DIR "/bank/") + set + QStringLiteral("/prog/twj/IN.DAT"))) {
            write(QStringLiteral("IN.DAT"), bankFile(set + QStringLiteral("/prog/twj/IN.DAT")));
        }
        // The reference answer runs first and then the handed-out program. OUT.DAT is removed
        // before each run so that grading only sees the file this run produced.
        for (const bool reference : {true, false}) {
            QFile::remove(folder + QStringLiteral("/OUT.DAT"));
            write(QStringLiteral("PROG1.C"), bankFile(set + (reference ? QStringLiteral("/prog/da/PROG1.C")
                                                                       : QStringLiteral("/prog/twj/PROG1.C"))));
            const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
            QVERIFY2(o.stage == desk::editor::RunOutcome::Stage::Ran, qPrintable(o.summary + o.compilerOutput));
            QCOMPARE(o.writtenFiles, QStringList{QStringLiteral("OUT.DAT")});
            QVERIFY(o.notes.contains(QStringLiteral("已写入 OUT.DAT")));
            QVERIFY(QFile::exists(folder + QStringLiteral("/OUT.DAT")));
            const grading::TcGrade::GradedQuestion graded = grading::TcGrade::GradeProgQuestion(scoring, folder);
            if (reference) {
                // The reference answer must score exactly 40, while the handed-out program without
                // fun() must score less.
                QCOMPARE(graded.gGradeTotal, qint16(40));
            } else {
                QVERIFY(graded.gGradeTotal < 40);
            }
        }
    }

    // The program runs beside copies of the examinee folder's files: it cannot change its own source there, its
    // result replaces an existing file of any letter case, and a link in the folder does not bring in a file
    // from elsewhere.
    void examineeFolderIsProtected()
    {
        // The folder is set up with a symbolic link LINK.DAT pointing to a file outside it, and an
        // existing lowercase out.dat holding "old".
        const QString outside = env->root() + QStringLiteral("/secret.txt");
        TestEnv::writeFile(outside, "SECRET\n");
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/LINK.DAT")));
        TestEnv::writeFile(folder + QStringLiteral("/out.dat"), "old\r\n");
        const QString text = QStringLiteral(
            "#include <stdio.h>\nint main(void)\n{\n    char s[20] = \"\";\n    FILE *f = fopen(\"LINK.DAT\", \"r\");\n"
            "    if (f) { fgets(s, 20, f); fclose(f); }\n    printf(\"[%s]\", s);\n"
            "    f = fopen(\"PROG1.C\", \"w\");\n    if (f) { fputs(\"spoilt\", f); fclose(f); }\n"
            "    f = fopen(\"OUT.DAT\", \"w\");\n    fputs(\"new\\n\", f);\n    fclose(f);\n    return 0;\n}\n");
        write(QStringLiteral("PROG1.C"), text);
        // The source bytes are read before the run so they can be compared byte for byte
        // afterwards.
        const QByteArray source = TestEnv::readFile(folder + QStringLiteral("/PROG1.C"));
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::Ran);
        // "[]" means the program read nothing through the link.
        QCOMPARE(o.standardOutput, QStringLiteral("[]"));
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/PROG1.C")), source);
        // The result keeps the name of the existing file, out.dat, and replaces its content. A
        // separate OUT.DAT may only exist if it is the same file, as on a case-insensitive file
        // system.
        QCOMPARE(o.writtenFiles, QStringList{QStringLiteral("out.dat")});
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/out.dat")), QByteArray("new\n"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/OUT.DAT")) ||
                QFileInfo(folder + QStringLiteral("/OUT.DAT")).canonicalFilePath() ==
                    QFileInfo(folder + QStringLiteral("/out.dat")).canonicalFilePath());
        QVERIFY(QFileInfo(folder + QStringLiteral("/LINK.DAT")).isSymLink());
        QCOMPARE(TestEnv::readFile(outside), QByteArray("SECRET\n"));
    }

    // Run again with the same result, the result file is renewed all the same (as a program run in the folder
    // would rewrite it); an input file the program only read is left alone.
    void rerunRenewsUnchangedResult()
    {
        // IN.DAT holds 5, so every run writes "10\n" to OUT.DAT.
        write(QStringLiteral("IN.DAT"), QStringLiteral("5\n"));
        write(QStringLiteral("PROG1.C"),
              QStringLiteral(
                  "#include <stdio.h>\nint main(void)\n{\n    int n = 0;\n    FILE *f = fopen(\"IN.DAT\", \"r\");\n"
                  "    fscanf(f, \"%d\", &n);\n    fclose(f);\n    f = fopen(\"OUT.DAT\", \"w\");\n"
                  "    fprintf(f, \"%d\\n\", n * 2);\n    fclose(f);\n    return 0;\n}\n"));
        QCOMPARE(run(QStringLiteral("PROG1.C")).writtenFiles, QStringList{QStringLiteral("OUT.DAT")});
        // age opens the file read-write and sets its modification time the given number of seconds
        // back. It is false if either step fails.
        const auto age = [this](const QString &name, int seconds) {
            QFile f(folder + QLatin1Char('/') + name);
            return f.open(QIODevice::ReadWrite) &&
                   f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
        };
        // OUT.DAT and IN.DAT are set 600 s back and PROG1.C 60 s back. The second run writes the
        // same content, so only a renewed file can end up newer than the source.
        QVERIFY(age(QStringLiteral("OUT.DAT"), 600));
        QVERIFY(age(QStringLiteral("IN.DAT"), 600));
        QVERIFY(age(QStringLiteral("PROG1.C"), 60));
        const QDateTime input = QFileInfo(folder + QStringLiteral("/IN.DAT")).lastModified();
        const desk::editor::RunOutcome again = run(QStringLiteral("PROG1.C"));
        QCOMPARE(again.writtenFiles, QStringList{QStringLiteral("OUT.DAT")});
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/OUT.DAT")), QByteArray("10\n"));
        QVERIFY(QFileInfo(folder + QStringLiteral("/OUT.DAT")).lastModified() >
                QFileInfo(folder + QStringLiteral("/PROG1.C")).lastModified());
        // IN.DAT was only read, so its modification time must stay exactly as it was.
        QCOMPARE(QFileInfo(folder + QStringLiteral("/IN.DAT")).lastModified(), input);
    }

    void missingProgram()
    {
        // No program was written, so the stage is NoFile and the summary names the missing file.
        const desk::editor::RunOutcome o = run(QStringLiteral("PROG1.C"));
        QCOMPARE(o.stage, desk::editor::RunOutcome::Stage::NoFile);
        QCOMPARE(o.summary, QStringLiteral("找不到程序文件 PROG1.C"));
        // A name that leads out of the folder also ends as NoFile.
        const desk::editor::RunOutcome outside = run(QStringLiteral("../PROG1.C"));
        QCOMPARE(outside.stage, desk::editor::RunOutcome::Stage::NoFile);
    }
};

QTEST_GUILESS_MAIN(TestEditorRun)
#include "tst_editorrun.moc"
