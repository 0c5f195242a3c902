/*
 * Tests the C line matcher in grading::cline. Each sameMeaning row pairs a student line with a key
 * it must match, and each otherMeaning row pairs lines it must refuse. On failure, the messages
 * print normalForm of the line, and of the key's last $ alternative, with "?" when no form is
 * made, to show where they part. Two further tests check that very deep or very long lines get no
 * normal form, and that unreadableKeys lists the unreadable $ alternatives of a key in their
 * order.
 */
#include "grading/CLineMatch.h"

#include <QtTest>

using namespace zelt;

class CLineMatchTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void sameMeaning_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        // Whitespace between tokens does not count.
        QTest::newRow("spacing") << "while(n>0)"
                                 << "while (n > 0)";
        // A block comment after the code is dropped.
        QTest::newRow("comment") << "while (n > 0) /* 还有数字 */"
                                 << "while (n > 0)";
        // A trailing opening brace is dropped.
        QTest::newRow("opening brace") << "while (n > 0) {"
                                       << "while (n > 0)";
        // Parentheses doubled around a whole condition are dropped.
        QTest::newRow("outer parentheses") << "while ((n > 0))"
                                           << "while (n > 0)";
        // Parentheses that change no precedence are dropped, while the key's needed ones around *s
        // - '0' stay.
        QTest::newRow("inner parentheses") << "n = (n * 10) + (*s - '0');"
                                           << "n = n * 10 + (*s - '0');";
        // An integer suffix on a literal does not count.
        QTest::newRow("long suffix") << "while (n != 0L)"
                                     << "while (n != 0)";
        QTest::newRow("suffix case") << "a[i].ave = sum / 3.0F;"
                                     << "a[i].ave = sum / 3.0f;";
        // A float suffix matches both the lowercase suffix and no suffix at all.
        QTest::newRow("float suffix") << "a[i].ave = sum / 3.0F;"
                                      << "a[i].ave = sum / 3.0;";
        // A character constant matches its character code; in ASCII, ' ' is 32.
        QTest::newRow("character code") << "s[i] = s[i] - ' ';"
                                        << "s[i] = s[i] - 32;";
        // A comparison with its sides swapped and its operator mirrored is the same test.
        QTest::newRow("mirrored") << "if (a[j + 1] > a[j])"
                                  << "if (a[j] < a[j + 1])";
        // A negated comparison matches the opposite comparison.
        QTest::newRow("negated") << "if (!(a[j] >= a[j + 1]))"
                                 << "if (a[j] < a[j + 1])";
        QTest::newRow("negated equality") << "while (!(p == NULL))"
                                          << "while (p != NULL)";
        // A negated || of comparisons matches the && of their opposites.
        QTest::newRow("negated range") << "while (!(*s < '0' || *s > '9'))"
                                       << "while (*s >= '0' && *s <= '9')";
        // Terms of a sum may come in any order.
        QTest::newRow("terms reordered") << "q = n - 1 + a;"
                                         << "q = a + n - 1;";
        // n - (i + 1) matches n - 1 - i: the subtraction carries into the parentheses.
        QTest::newRow("terms regrouped") << "for (j = 0; j < n - (i + 1); j++)"
                                         << "for (j = 0; j < n - 1 - i; j++)";
        // For integers, a - a / b * b is the remainder a % b.
        QTest::newRow("remainder spelled out") << "r = a - a / b * b;"
                                               << "r = a % b;";
        // &a[0] is the same pointer as a.
        QTest::newRow("first element") << "q = &a[0] + n - 1;"
                                       << "q = a + n - 1;";
        QTest::newRow("element address") << "q = &a[n - 1];"
                                         << "q = a + n - 1;";
        // Pointer arithmetic and indexing are interchangeable: *(a + j + 1) is a[j + 1].
        QTest::newRow("index and pointer") << "*(a + j + 1) = t;"
                                           << "a[j + 1] = t;";
        // The same holds in two dimensions: *(a[k] + c) is a[k][c].
        QTest::newRow("two dimensions") << "if (*(a[k] + c) < *(a[i] + c))"
                                        << "if (a[k][c] < a[i][c])";
        // (*p).next is p->next.
        QTest::newRow("arrow") << "p = (*p).next;"
                               << "p = p->next;";
        // q[0].next is q->next.
        QTest::newRow("index zero") << "q[0].next = p;"
                                    << "q->next = p;";
        // &* cancels out.
        QTest::newRow("address of pointee") << "return count(&*(s + 1), c);"
                                            << "return count(s + 1, c);";
        // Adding zero is dropped.
        QTest::newRow("zero added") << "return 0 + count(s + 1, c);"
                                    << "return count(s + 1, c);";
        // As whole statements, j += 1 and j++ have the same effect, and so do the rows below.
        QTest::newRow("increment") << "j += 1;"
                                   << "j++;";
        QTest::newRow("prefix") << "--j;"
                                << "j--;";
        QTest::newRow("spelled out") << "n = n + 1;"
                                     << "n++;";
        QTest::newRow("compound") << "s += n % 10;"
                                  << "s = s + n % 10;";
        // A prefix increment in the step of a for matches a postfix one, because the value is
        // never used.
        QTest::newRow("for step") << "for (i = 0; i < n; ++i)"
                                  << "for (i = 0; i < n; i++)";
        // Factors may be reordered when the division keeps its operands; row "division order"
        // shows that moving it is refused.
        QTest::newRow("product order") << "*lcm = n * (m / a);"
                                       << "*lcm = m / a * n;";
        // unsigned is unsigned int, and a char s[] parameter is a char pointer.
        QTest::newRow("unsigned") << "int fun(unsigned x, char s[])"
                                  << "int fun(unsigned int x, char *s)";
        QTest::newRow("return parentheses") << "return (n);"
                                            << "return n;";
        // A key holds alternatives separated by $, and the line may match any of them; here x[0]
        // matches the second, *x.
        QTest::newRow("second alternative") << "t = x[0];"
                                            << "t = y;$t = *x;";
        QTest::newRow("macro spacing") << "#define SQ(x) ((x)*(x))"
                                       << "#define SQ(x) ((x) * (x))";
        // Macro parameters may be renamed, as long as each use is renamed with them.
        QTest::newRow("macro parameter name") << "#define SQ(a) ( (a) * (a) )"
                                              << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro comment") << "#define SQ(x) ((x) * (x)) /* 平方 */"
                                       << "#define SQ(x) ((x) * (x))";
        // Spaces around # and define do not count.
        QTest::newRow("directive spacing") << "  #  define   SQ(x)((x) * (x))"
                                           << "#define SQ(x) ((x) * (x))";
        // Renaming parameters also works with two of them.
        QTest::newRow("macro parameters") << "#define MAX(p, q) ((p) > (q) ? (p) : (q))"
                                          << "#define MAX(a,b) ((a) > (b) ? (a) : (b))";
        QTest::newRow("static local") << "static  int k=0;"
                                      << "static int k = 0;";
        // The bound of an array parameter is ignored, since the parameter is a pointer.
        QTest::newRow("array parameter with a bound") << "int fun(unsigned int x, char s[17])"
                                                      << "int fun(unsigned int x, char *s)";
        // Only the first bound of a 2-D parameter turns into a pointer: int a[3][4] is int
        // (*a)[4].
        QTest::newRow("first bound of a 2-D parameter") << "void f(int a[3][4], int n)"
                                                        << "void f(int (*a)[4], int n)";
        // In printf, %i matches %d and %li matches %ld, while the literal %%i is left alone.
        QTest::newRow("%i in printf") << "printf(\"%8li %i%%i\\n\", fib(i), n);"
                                      << "printf(\"%8ld %d%%i\\n\", fib(i), n);";
        QTest::newRow("%i in fprintf") << "fprintf(fp, \"%-4i\", a[i]);"
                                       << "fprintf(fp, \"%-4d\", a[i]);";
        // A long cast on either factor of the product before the division counts the same as on
        // the first.
        QTest::newRow("cast on the other factor") << "*lcm = m * (long)n / a;"
                                                  << "*lcm = (long)m * n / a;";
        // Multiplying by 1L first makes the product long, just as the cast does.
        QTest::newRow("long one first") << "*lcm = 1L * m * n / a;"
                                        << "*lcm = (long)m * n / a;";
        // A cast factor inside a parenthesised product still widens the whole product.
        QTest::newRow("long factor inside") << "t = a * ((long)b * c);"
                                            << "t = (long)a * b * c;";
        QTest::newRow("long suffix of a factor") << "n = n * 10L + (*s - '0');"
                                                 << "n = n * 10 + (*s - '0');";
        // Conditions without side effects may swap around &&.
        QTest::newRow("conditions swapped") << "while (*s <= '9' && *s >= '0')"
                                            << "while (*s >= '0' && *s <= '9')";
        // x & 1 is 0 or 1, so being greater than zero is the same as being nonzero.
        QTest::newRow("bit test above zero") << "if ((x & 1) > 0)"
                                             << "if ((x & 1) != 0)";
        // 8 & x is 0 or 8, and the mask may stand on either side of the comparison and of &.
        QTest::newRow("bit test mirrored") << "if (0 < (8 & x))"
                                           << "if ((x & 8) != 0)";
    }
    // On failure, the message shows both normal forms; for the key, only its last $ alternative.
    void sameMeaning()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QVERIFY2(
            grading::cline::matches(line, key),
            qPrintable(grading::cline::normalForm(line).value_or(QStringLiteral("?")) + QStringLiteral(" / ") +
                       grading::cline::normalForm(key.section(QLatin1Char('$'), -1)).value_or(QStringLiteral("?"))));
    }

    void otherMeaning_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        // The semicolon gives the loop an empty body, so the line must not match.
        QTest::newRow("stray semicolon") << "while (n > 0);"
                                         << "while (n > 0)";
        QTest::newRow("stray semicolon after if") << "if (s[i] != s[j]);"
                                                  << "if (s[i] != s[j])";
        // A line with an extra statement is refused.
        QTest::newRow("second statement") << "n++; i++;"
                                          << "n++;";
        // The comma operator adds the side effect x++.
        QTest::newRow("comma") << "t = *x, x++;"
                               << "t = *x;";
        // Unbalanced parentheses are refused on the student's side.
        QTest::newRow("unbalanced") << "return fun(a, low, mid - 1, x));"
                                    << "return fun(a, low, mid - 1, x);";
        // Unbalanced parentheses are also refused on the key's side.
        QTest::newRow("unbalanced key") << "return fun(a, low, mid - 1, x);"
                                        << "return fun(a, low, mid - 1, x));";
        QTest::newRow("missing semicolon") << "fclose(fp)"
                                           << "fclose(fp);";
        // The order of parameters counts.
        QTest::newRow("swapped parameters") << "int fun(char *s, unsigned int x)"
                                            << "int fun(unsigned int x, char *s)";
        // The names of parameters count.
        QTest::newRow("swapped names") << "int fun(unsigned int s, char *x)"
                                       << "int fun(unsigned int x, char *s)";
        // The order of arguments counts.
        QTest::newRow("swapped arguments") << "return fun(a, mid - 1, low, x);"
                                           << "return fun(a, low, mid - 1, x);";
        // A cast that the key does not have is not dropped.
        QTest::newRow("cast of the whole") << "s = s + (int)n % 10;"
                                           << "s = s + n % 10;";
        QTest::newRow("other bound") << "for (j = 0; j < n - i; j++)"
                                     << "for (j = 0; j < n - 1 - i; j++)";
        // Identifiers are compared with their case.
        QTest::newRow("macro for parameter") << "q = a + N - 1;"
                                             << "q = a + n - 1;";
        QTest::newRow("less or equal") << "if (low >= high)"
                                       << "if (low > high)";
        // An assignment is not a comparison.
        QTest::newRow("assignment for comparison") << "while (b = 0)"
                                                   << "while (b != 0)";
        // The i++ inside the index is a side effect the key lacks.
        QTest::newRow("side effect kept") << "t[i++] = digits[n % base];"
                                          << "t[i] = digits[n % base];";
        // Unlike a block comment, a line comment is not dropped.
        QTest::newRow("line comment") << "n++; // count"
                                      << "n++;";
        // A comment that never closes is refused.
        QTest::newRow("unterminated comment") << "n++; /* count"
                                              << "n++;";
        // Integer division truncates, so m * n / a and m / a * n differ; for example, m=3, n=2,
        // a=2 gives 3 against 2.
        QTest::newRow("division order") << "*lcm = m * n / a;"
                                        << "*lcm = m / a * n;";
        QTest::newRow("misspelt keyword") << "retrun sign * n;"
                                          << "return sign * n;";
        // A leading brace is refused, though a trailing one is accepted.
        QTest::newRow("brace before") << "{ n++;"
                                      << "n++;";
        // Macro bodies expand as text, so each parenthesis in the key counts, as in this row and
        // the next four.
        QTest::newRow("macro without parentheses") << "#define SQ(x) x * x"
                                                   << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro without outer parentheses") << "#define SQ(x) (x) * (x)"
                                                         << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro without inner parentheses") << "#define SQ(x) (x * x)"
                                                         << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro semicolon") << "#define SQ(x) ((x) * (x));"
                                         << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro brace") << "#define SQ(x) ((x) * (x)) {"
                                     << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro unbalanced") << "#define SQ(x) ((x) * (x)))"
                                          << "#define SQ(x) ((x) * (x))";
        // With a space before (x), SQ takes no parameters.
        QTest::newRow("space before parameters") << "#define SQ (x) ((x) * (x))"
                                                 << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro other name") << "#define SQR(x) ((x) * (x))"
                                          << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro other operand") << "#define SQ(x) ((x) * (y))"
                                             << "#define SQ(x) ((x) * (x))";
        // Swapping the roles of the parameters in the body is refused.
        QTest::newRow("macro parameters swapped") << "#define MAX(a, b) ((b) > (a) ? (a) : (b))"
                                                  << "#define MAX(a, b) ((a) > (b) ? (a) : (b))";
        // A line comment after a macro is refused as well.
        QTest::newRow("macro line comment") << "#define SQ(x) ((x) * (x)) // 平方"
                                            << "#define SQ(x) ((x) * (x))";
        QTest::newRow("macro as statement") << "SQ(x) ((x) * (x))"
                                            << "#define SQ(x) ((x) * (x))";
        // static changes the variable, so dropping it counts.
        QTest::newRow("static dropped") << "int k = 0;"
                                        << "static int k = 0;";
        // Only the first bound may change; the second is part of the type.
        QTest::newRow("second bound of a 2-D parameter") << "void f(int a[][5], int n)"
                                                         << "void f(int a[][4], int n)";
        // char *s[17] is a pointer to pointers, not a char pointer.
        QTest::newRow("array of pointers parameter") << "int fun(unsigned int x, char *s[17])"
                                                     << "int fun(unsigned int x, char *s)";
        // Outside a parameter list, an array is not a pointer.
        QTest::newRow("local array for pointer") << "char s[17];"
                                                 << "char *s;";
        // In scanf, %i also reads octal and hex, so it is not %d.
        QTest::newRow("%i in scanf") << "while (fscanf(fp, \"%i\", &x) == 1)"
                                     << "while (fscanf(fp, \"%d\", &x) == 1)";
        // The argument is long, so %i is not accepted for %ld.
        QTest::newRow("%i of a long") << "printf(\"%8i\", fib(i));"
                                      << "printf(\"%8ld\", fib(i));";
        // After %%, the i is plain text.
        QTest::newRow("percent sign before i") << "printf(\"%%i\", n);"
                                               << "printf(\"%%d\", n);";
        // puts does no formatting, so %i in its string is just text.
        QTest::newRow("%i in a plain string") << "puts(\"%i\");"
                                              << "puts(\"%d\");";
        // The product is formed in int before the cast, unlike the key's.
        QTest::newRow("cast after the product") << "*lcm = (long)(m * n) / a;"
                                                << "*lcm = (long)m * n / a;";
        // Multiplying by 1L last leaves m * n in int.
        QTest::newRow("long one last") << "*lcm = m * n * 1L / a;"
                                       << "*lcm = (long)m * n / a;";
        // A plain 1 does not widen the product.
        QTest::newRow("int one first") << "*lcm = 1 * m * n / a;"
                                       << "*lcm = (long)m * n / a;";
        // A cast on the divisor comes after the product has been formed in int.
        QTest::newRow("cast on the divisor") << "*lcm = m * n / (long)a;"
                                             << "*lcm = (long)m * n / a;";
        // Calls may have side effects and && may skip the second, so their order counts.
        QTest::newRow("calls swapped") << "if (g(y) && f(x))"
                                       << "if (f(x) && g(y))";
        // Moving the increment to the other operand of && changes which comparison sees which s.
        QTest::newRow("increment moved across &&") << "while (*s <= '9' && *s++ >= '0')"
                                                   << "while (*s++ >= '0' && *s <= '9')";
        // Since > binds tighter than &, the line reads x & (1 > 0), and it must be refused.
        QTest::newRow("bit test precedence") << "if (x & 1 > 0)"
                                             << "if ((x & 1) != 0)";
        // Likewise, != binds tighter than &, so the line reads x & (1 != 0).
        QTest::newRow("bit test equality precedence") << "if (x & 1 != 0)"
                                                      << "if ((x & 1) != 0)";
        // x & -2 can be negative, so being greater than zero is not the same as being nonzero.
        QTest::newRow("negative mask above zero") << "if ((x & -2) > 0)"
                                                  << "if ((x & -2) != 0)";
        // x & 1 is never negative, so >= 0 is always true.
        QTest::newRow("bit test at least zero") << "if ((x & 1) >= 0)"
                                                << "if ((x & 1) != 0)";
    }
    void otherMeaning()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        // On failure, only the line's normal form is shown.
        QVERIFY2(!grading::cline::matches(line, key),
                 qPrintable(grading::cline::normalForm(line).value_or(QStringLiteral("?"))));
    }

    // Lines no student writes are refused without exhausting the stack.
    void deepAndLongLinesAreRefused()
    {
        // The depth is 100000 on each side; the expected result is no normal form at all.
        const QString deep =
            QString(100000, QLatin1Char('(')) + QStringLiteral("n") + QString(100000, QLatin1Char(')'));
        QVERIFY(!grading::cline::normalForm(deep));
        QVERIFY(!grading::cline::normalForm(QString(100000, QLatin1Char('!')) + QStringLiteral("n")));
        // A sum of 100000 terms must be refused as well.
        QStringList terms(100000, QStringLiteral("n"));
        QVERIFY(!grading::cline::normalForm(terms.join(QLatin1Char('+'))));
        // Moderate nesting is still read, so refusal is left to extreme lines.
        QVERIFY(grading::cline::matches(QStringLiteral("while ((((n > 0))))"), QStringLiteral("while (n > 0)")));
    }

    void unreadableKeysAreNamed()
    {
        // Lists only the alternatives that cannot be read, in key order: the unbalanced call and
        // the empty character constant.
        QCOMPARE(grading::cline::unreadableKeys(QStringLiteral("return f(x);$return f(x));$while (n > 0)$s = '';")),
                 QStringList({QStringLiteral("return f(x));"), QStringLiteral("s = '';")}));
        // An unclosed body, #include, a repeated parameter and the # operator are listed, while
        // #define N 10 is read.
        QCOMPARE(grading::cline::unreadableKeys(
                     QStringLiteral("#define SQ(x) ((x) * (x))$#define SQ(x) ((x) * (x)$#define "
                                    "N 10$#include <stdio.h>$#define F(x, x) (x)$#define S(x) #x")),
                 QStringList({QStringLiteral("#define SQ(x) ((x) * (x)"), QStringLiteral("#include <stdio.h>"),
                              QStringLiteral("#define F(x, x) (x)"), QStringLiteral("#define S(x) #x")}));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(CLineMatchTest)
#include "tst_clinematch.moc"
