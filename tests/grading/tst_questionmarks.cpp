/*
 * Checks questionMarks, which scans a question's source text for marker lines and numbered blanks
 * and returns Mark values that place each answer line and each blank by 1-based line and column. A
 * data table covers spacing, repeated markers, blank spelling and non-ASCII text. A second test
 * reads a bank hand-out and checks that each answer line found is the one TcGrade::AnswerLineIndex
 * picks for that number, and that each blank's span reads back as ___N___.
 */
#include "grading/QuestionMarks.h"
#include "grading/TcGrade.h"

#include <QFile>
#include <QtTest>

using namespace zelt;
using desk::editor::Mark;

// Lets addColumn and QFETCH carry a list of marks in the data table; QCOMPARE on two such lists
// then relies on Mark's equality.
Q_DECLARE_METATYPE(QList<desk::editor::Mark>)

namespace
{

// An expected answer line always starts in column 1 and spans the whole line, so length is the
// line's length: 19 for "    while (___1___)".
desk::editor::Mark answer(int line, int length, int number)
{
    return {desk::editor::Mark::Kind::AnswerLine, line, 1, length, number};
}

// Column is 1-based: in "    while (___1___)" the four spaces and "while (" fill columns 1 to 11,
// so the blank starts at 12 and is 7 long.
desk::editor::Mark blank(int line, int column, int length, int number)
{
    return {desk::editor::Mark::Kind::Placeholder, line, column, length, number};
}

} // namespace

class TestQuestionMarks : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QList<desk::editor::Mark>>("expected");

        const QString found = QStringLiteral("/**********found**********/");
        QTest::newRow("answer line with a blank in it")
            << found + QStringLiteral("\n    while (___1___)\n{") << QStringLiteral("found")
            << QList<desk::editor::Mark>{answer(2, 19, 1), blank(2, 12, 7, 1)};
        QTest::newRow("empty lines after the marker are passed over")
            << found + QStringLiteral("\n\n\n  x = 1;\n") << QStringLiteral("found")
            << QList<desk::editor::Mark>{answer(4, 8, 1)};
        QTest::newRow("a line of blanks is an answer line, as grading takes it")
            << found + QStringLiteral("\n  \nx = 1;") << QStringLiteral("found")
            << QList<desk::editor::Mark>{answer(2, 2, 1)};
        QTest::newRow("marker on the last line has no answer line")
            << QStringLiteral("int a;\n") + found << QStringLiteral("found") << QList<desk::editor::Mark>{};
        // The second marker line, 27 characters long, is itself taken as answer 1, and the line
        // after it becomes answer 2.
        QTest::newRow("a marker line right after a marker line is the answer, as grading takes it")
            << found + QLatin1Char('\n') + found + QStringLiteral("\nx;") << QStringLiteral("found")
            << QList<desk::editor::Mark>{answer(2, 27, 1), answer(3, 2, 2)};
        // Runs of more than two underscores count. "____10____" starts at column 15 and is 10
        // long, and the number written in it becomes the mark's number.
        QTest::newRow("two blanks on a line, numbered as written")
            << QStringLiteral("s = ___2___ + ____10____;") << QStringLiteral("found")
            << QList<desk::editor::Mark>{blank(1, 5, 7, 2), blank(1, 15, 10, 10)};
        QTest::newRow("two underscores or no number are no blank")
            << QStringLiteral("a = __1__ + ___x___ + ______;") << QStringLiteral("found")
            << QList<desk::editor::Mark>{};
        QTest::newRow("no marker: blanks only")
            << found + QStringLiteral("\n x = ___3___;") << QString() << QList<desk::editor::Mark>{blank(2, 6, 7, 3)};
        QTest::newRow("Chinese text before a blank counts in characters")
            << QStringLiteral("/* 求和 */ s = ___1___;") << QStringLiteral("found")
            << QList<desk::editor::Mark>{blank(1, 14, 7, 1)};
    }
    void marks()
    {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(QList<desk::editor::Mark>, expected);
        QCOMPARE(grading::editor::questionMarks(text, marker), expected);
    }

    // The answer lines are the lines grading reads: for a hand-out of the bank, each one is the line grading
    // takes as that answer.
    void answerLinesAreThoseGradingReads()
    {
        QFile f(QStringLiteral(ZELT_SOURCE_DIR "/bank/TC001/blank/twj/BLANK1.C"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QList<desk::editor::Mark> marks = grading::editor::questionMarks(text, QStringLiteral("found"));
        const QStringList lines = text.split(QLatin1Char('\n'));
        int answers = 0;
        int blanks = 0;
        for (const desk::editor::Mark &m : marks) {
            if (m.kind == desk::editor::Mark::Kind::AnswerLine) {
                // AnswerLineIndex takes a 0-based answer number and returns a 0-based line index,
                // hence m.line - 1 and the count read before it is incremented. Asking for index
                // 3, one past the last answer, gives -1 below.
                QCOMPARE(grading::TcGrade::AnswerLineIndex(lines, QStringLiteral("found"), answers),
                         qsizetype(m.line - 1));
                ++answers;
                QCOMPARE(m.number, answers);
            } else {
                ++blanks;
                // The span is read back with the mark's 1-based column, so any mistake in column
                // or length shows up as a mismatch.
                QCOMPARE(lines[m.line - 1].mid(m.column - 1, m.length), QStringLiteral("___%1___").arg(m.number));
            }
        }
        QCOMPARE(answers, 3);
        QCOMPARE(blanks, 3);
        QCOMPARE(grading::editor::answerPlaces(text, QStringLiteral("found")), 3);
        QCOMPARE(grading::TcGrade::AnswerLineIndex(lines, QStringLiteral("found"), 3), qsizetype(-1));
    }
};

QTEST_GUILESS_MAIN(TestQuestionMarks)
#include "tst_questionmarks.moc"
