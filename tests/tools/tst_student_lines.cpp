// The bank's keys against a table of lines students really write (tests/data/student_lines.tsv): each line is put
// into the question's answer program at its answer place and graded with the exam's engine. A teacher's verdict
// is in the table; the test prints how many correct lines earn and how many wrong lines earn, and holds the keys
// to at least 95 % of the correct lines and none of the wrong ones.
#include "TestEnv.h"

#include "grading/TcGrade.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace zelt;

namespace
{

// Rows read from the tab-separated table drive one test slot that grades every row in turn. For
// each row, the slot finds the question's directory in the bank and parses its scoring file. It
// then overwrites the chosen answer line of the first .C program listed there with the student's
// line. Both set files and the edited program are written as GBK into a fresh directory under
// TestEnv's root and handed to GradeLineQuestion. Per-row verdicts are tallied and the refused or
// wrongly earning lines are printed before the two checks.
struct Row {
    int set = 0;
    QString question; // blank or modi
    int point = 0;    // from 1
    bool correct = false;
    QString line;
    QString note;
    int lineNo = 0;
};

// An unopenable file yields an empty string, the same as an empty file, so callers can only test
// for emptiness.
QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// Blank and '#' lines are skipped, but lineNo still counts them, so it matches the file's own
// 1-based line numbers.
QList<Row> readTable(const QString &path)
{
    QList<Row> rows;
    const QStringList lines = readUtf8(path).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (l.trimmed().isEmpty() || l.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList cells = l.split(QLatin1Char('\t'));
        // The note in the sixth cell is optional; value(5) gives an empty string when it is
        // absent.
        if (cells.size() < 5) {
            qWarning("student_lines.tsv line %d not understood", int(i + 1));
            continue;
        }
        // Only a cell of exactly "+" marks a line correct; any other verdict counts as wrong. The
        // brace order must follow Row's field order.
        rows.append({cells[0].toInt(), cells[1], cells[2].toInt(), cells[3] == QLatin1String("+"), cells[4],
                     cells.value(5), int(i + 1)});
    }
    return rows;
}

} // namespace

class StudentLinesTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void teachersVerdicts()
    {
        TestEnv env;
        const QList<Row> rows = readTable(QStringLiteral(ZELT_TEST_DATA "/student_lines.tsv"));
        // An unreadable table gives zero rows, so this also catches a missing data file.
        QVERIFY(rows.size() >= 100);
        int correct = 0, correctEarned = 0, wrong = 0, wrongEarned = 0, n = 0;
        QStringList refusedCorrect, earnedWrong;
        for (const Row &r : rows) {
            // The set is zero-padded to three digits, for example set 7 and question blank give
            // bank/TC007/blank.
            const QString source =
                QStringLiteral(ZELT_SOURCE_DIR "/bank/TC%1/%2").arg(r.set, 3, 10, QLatin1Char('0')).arg(r.question);
            const QString dfdText = readUtf8(source + QStringLiteral("/dfd.txt"));
            const QStringList answers = QDir(source + QStringLiteral("/da")).entryList({QStringLiteral("*.C")});
            QVERIFY2(!dfdText.isEmpty() && !answers.isEmpty(), qPrintable(source));
            const grading::scoring::ScoringFile points = grading::scoring::ScoringFile::parse(dfdText);
            const QString sourceName = points.field(0, grading::scoring::lineFile);
            const QString marker = points.field(0, grading::scoring::lineMarker);
            QStringList program = readUtf8(source + QStringLiteral("/da/") + answers.first()).split(QLatin1Char('\n'));
            // Trailing carriage returns are dropped so marker search works on bare text and the
            // later CRLF join does not double them.
            for (QString &l : program) {
                if (l.endsWith(QLatin1Char('\r'))) {
                    l.chop(1);
                }
            }
            // Points in the table count from 1 while the index is 0-based: point 3 asks for answer
            // place 2. A negative result means no such place.
            const qsizetype at = grading::TcGrade::AnswerLineIndex(program, marker, r.point - 1);
            QVERIFY2(at >= 0,
                     qPrintable(QStringLiteral("table line %1: no answer place %2").arg(r.lineNo).arg(r.point)));
            // The original line's leading whitespace is kept and only the code after it is
            // replaced.
            program[at] = grading::TcGrade::LeadingSpace(program[at]) + r.line;

            // Each row gets its own numbered directory, line1, line2 and so on, so one row's files
            // never feed another's grading.
            const QString work = env.root() + QStringLiteral("/line%1").arg(++n);
            TestEnv::writeGbk(work + QStringLiteral("/set/dfd.txt"), dfdText);
            // The set copy of the answer program is the untouched original; only the candidate
            // copy carries the student's line.
            TestEnv::writeGbk(work + QStringLiteral("/set/") + answers.first(),
                              readUtf8(source + QStringLiteral("/da/") + answers.first()));
            TestEnv::writeGbk(work + QStringLiteral("/cand/") + sourceName, program.join(QStringLiteral("\r\n")));
            const grading::TcGrade::GradedQuestion graded = grading::TcGrade::GradeLineQuestion(
                work + QStringLiteral("/set/dfd.txt"), work + QStringLiteral("/set/") + answers.first(),
                work + QStringLiteral("/cand"));
            // A missing score for that point reads as 0, so it counts as not earned.
            const bool earned = graded.gPointScores.value(r.point - 1) > 0;
            const QString what = QStringLiteral("set %1 %2 point %3: %4  (%5)")
                                     .arg(r.set)
                                     .arg(r.question)
                                     .arg(r.point)
                                     .arg(r.line, r.note);
            if (r.correct) {
                ++correct;
                if (earned) {
                    ++correctEarned;
                } else {
                    refusedCorrect.append(what);
                }
            } else {
                ++wrong;
                if (earned) {
                    ++wrongEarned;
                    earnedWrong.append(what);
                }
            }
        }
        qInfo().noquote() << QStringLiteral("%1 lines: %2 correct, %3 earn (%4 %); %5 wrong, %6 earn")
                                 .arg(rows.size())
                                 .arg(correct)
                                 .arg(correctEarned)
                                 .arg(100.0 * correctEarned / qMax(1, correct), 0, 'f', 1)
                                 .arg(wrong)
                                 .arg(wrongEarned);
        for (const QString &s : std::as_const(refusedCorrect)) {
            qInfo().noquote() << QStringLiteral("correct line refused: ") + s;
        }
        for (const QString &s : std::as_const(earnedWrong)) {
            qInfo().noquote() << QStringLiteral("wrong line earned: ") + s;
        }
        // Integer form of 95 %: with 200 correct lines, 190 earning gives 19000 >= 19000 and
        // passes, while 189 fails.
        QVERIFY2(correctEarned * 100 >= correct * 95, "fewer than 95 % of the correct lines earn");
        QCOMPARE(wrongEarned, 0);
    }
};

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(StudentLinesTest)
#include "tst_student_lines.moc"
