/*
 * Checks the Chinese hints that grading::editor::compilerHint and grading::editor::runHint attach
 * to compiler messages and to the way a sandboxed run ended. Each check is data-driven: a _data
 * slot lists rows, and its partner slot fetches one row, calls the hint function and requires the
 * expected fragment to appear in the result. A row that expects an empty hint requires the result
 * to be empty.
 */
#include "grading/CompilerHints.h"

#include <QtTest>

#include <csignal>

using namespace zelt;

class TestCompilerHints : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // The compiler's words, in either quoting style (plain in the C locale, curly in a UTF-8 one), find their
    // explanation with the names they mention; a message the table does not know has none.
    void messages_data()
    {
        // Each row pairs a raw compiler message with a fragment of the expected hint, not the
        // whole hint, so rewording the rest of a hint does not break the row.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("hint");
        // The name is taken out of whatever quotes the compiler used and put back inside the
        // Chinese quotes “ ”. That is why the plain-quote and curly-quote rows expect the same
        // fragment.
        QTest::newRow("undeclared") << "'total' undeclared (first use in this function)"
                                    << "“total”没有定义";
        QTest::newRow("undeclared, curly quotes") << "‘total’ undeclared (first use in this function)"
                                                  << "“total”没有定义";
        QTest::newRow("semicolon") << "expected ';' before '}' token"
                                   << "缺少分号";
        QTest::newRow("semicolon or comma") << "expected ',' or ';' before 'return'"
                                            << "缺少分号";
        // This message and the next one differ only in the function name. A name of the user's own
        // gets the "not declared before the call" hint, while sqrt gets the header to include, so
        // the lookup must tell library names apart.
        QTest::newRow("own function undeclared")
            << "implicit declaration of function 'fun' [-Wimplicit-function-declaration]"
            << "“fun”在调用之前没有声明";
        QTest::newRow("library function, header missing")
            << "implicit declaration of function 'sqrt' [-Wimplicit-function-declaration]"
            << "#include <math.h>";
        // Linker messages open the quote with a backquote. main and strupr each get a hint of
        // their own, and any other name is reported as a function with no definition.
        QTest::newRow("linker, misspelt") << "undefined reference to `prinft'"
                                          << "找不到函数“prinft”的定义";
        QTest::newRow("linker, no main") << "undefined reference to `main'"
                                         << "没有 main 函数";
        QTest::newRow("linker, Turbo C only") << "undefined reference to `strupr'"
                                              << "Turbo C 自带的函数";
        QTest::newRow("arguments") << "too many arguments to function 'fun'"
                                   << "实参太多";
        QTest::newRow("argument type") << "incompatible type for argument 2 of 'fun'"
                                       << "第2个实参的类型与函数“fun”";
        QTest::newRow("header") << "stdoi.h: No such file or directory"
                                << "找不到头文件“stdoi.h”";
        // This message carries a printable character and no source line, so the hint quotes that
        // character directly.
        QTest::newRow("other stray character") << "stray '@' in program"
                                               << "“@”";
        QTest::newRow("unknown") << "some message nobody wrote down"
                                 << "";
    }
    void messages()
    {
        QFETCH(QString, message);
        QFETCH(QString, hint);
        const QString got = grading::editor::compilerHint(message);
        // An empty expected hint means there must be no hint at all. A containment check would
        // pass for any result, so it cannot be used here.
        if (hint.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(got));
        } else {
            QVERIFY2(got.contains(hint), qPrintable(got));
        }
    }

    // A stray byte is named by the character at its place in the line, with the character it should be.
    void strayByteNamesTheCharacter_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("hint");
        // The column is 1-based and counted in characters. '；' is at character index 9 of "int a =
        // 1；", so it is column 10, and the hint names both the column and the half-width
        // replacement.
        QTest::newRow("semicolon") << "int a = 1；" << 10 << "第10列的“；”是中文（全角）符号，应改为英文的“;”";
        QTest::newRow("quote") << "printf(“%d”, a);" << 8 << "第8列的““”是中文（全角）符号，应改为英文的“\"”";
        QTest::newRow("full stop") << "a = 1。" << 6 << "应改为英文的“.”";
        // A full-width space has no half-width look-alike to name, so this row expects a hint
        // about the space itself.
        QTest::newRow("full-width space") << "int　a;" << 4 << "中文（全角）空格";
        QTest::newRow("Chinese word") << "int 和 = 0;" << 5 << "“和”不是 C 语言的符号";
        // With no line and column 0 there is no character to look up. The hint then falls back to
        // listing the usual full-width marks.
        QTest::newRow("no line") << "" << 0 << "如 ；，（）“”";
    }
    void strayByteNamesTheCharacter()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QString, hint);
        // The message is always the same octal byte escape. Only the line and column passed
        // alongside it change from row to row, so the hint must come from the character found at
        // that column.
        const QString got = grading::editor::compilerHint(QStringLiteral("stray '\\243' in program"), line, column);
        QVERIFY2(got.contains(hint), qPrintable(got));
    }

    void runEndings_data()
    {
        // The Ending value travels through the data table as a plain int and is turned back with
        // Ending(ending) when the row is fetched.
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("hint");
        QTest::newRow("segmentation fault") << int(platform::sandbox::Ending::Signalled) << SIGSEGV << "段错误";
        QTest::newRow("division by zero") << int(platform::sandbox::Ending::Signalled) << SIGFPE << "除以 0";
        // Running out of wall time and running out of processor time both lead to the endless-loop
        // hint.
        QTest::newRow("wall time") << int(platform::sandbox::Ending::WallTime) << 0 << "死循环";
        QTest::newRow("processor time") << int(platform::sandbox::Ending::CpuTime) << 0 << "死循环";
        QTest::newRow("output") << int(platform::sandbox::Ending::Output) << 0 << "输出太多";
        // A program that exits by itself, or one the user stopped, gets no explanation.
        QTest::newRow("ended by itself") << int(platform::sandbox::Ending::Exited) << 0 << "";
        QTest::newRow("stopped") << int(platform::sandbox::Ending::Stopped) << 0 << "";
    }
    void runEndings()
    {
        QFETCH(int, ending);
        QFETCH(int, signal);
        QFETCH(QString, hint);
        const QString got = grading::editor::runHint(platform::sandbox::Ending(ending), signal);
        if (hint.isEmpty()) {
            QVERIFY2(got.isEmpty(), qPrintable(got));
        } else {
            QVERIFY2(got.contains(hint), qPrintable(got));
        }
    }
};

QTEST_GUILESS_MAIN(TestCompilerHints)
#include "tst_compilerhints.moc"
