/*
 * Tests examsCsv, which writes exam records as UTF-8 bytes beginning with a byte-order mark, then
 * a fixed header, then one CRLF-ended row per record. Empty optionals become empty cells, and time
 * used is written as hours:minutes:seconds with unpadded hours. The ticket and name cells are
 * checked the same way, so that a spreadsheet shows typed text as text.
 */
#include "history/HistoryCsv.h"

#include <QtTest>

using namespace zelt::history;

namespace
{

ExamRecord exam(const QString &ticket, const QString &name)
{
    ExamRecord e;
    e.handedIn = QDateTime(QDate(2026, 6, 1), QTime(8, 5, 9));
    e.ticket = ticket;
    e.name = name;
    e.set = 3;
    e.blank = 10;
    e.modi = 30;
    e.prog = 40;
    e.total = 80;
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, written as 1:02:05.
    e.secondsUsed = 3725;
    return e;
}

const QByteArray kBom("\xEF\xBB\xBF");
const QString kHeader = QStringLiteral("交卷时间,准考证号,姓名,套题,程序填空,程序修改,程序设计,总分,用时,方式\r\n");

} // namespace

class ExamsCsvTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    // With no records the output is the mark and the header line only, and the header keeps its
    // CRLF.
    void headerOnlyWithoutExams() { QCOMPARE(examsCsv({}), kBom + kHeader.toUtf8()); }

    void oneRowPerExam()
    {
        ExamRecord practice = exam(QStringLiteral("2401000123"), QStringLiteral("李四"));
        practice.blank = std::nullopt;
        practice.prog = std::nullopt;
        practice.total = std::nullopt;
        practice.mode = Mode::Practice;
        practice.secondsUsed = 59;
        const QByteArray csv = examsCsv({exam(QStringLiteral("2401000123"), QStringLiteral("张三")), practice});
        QVERIFY(csv.startsWith(kBom));
        // The practice row leaves the blank, design and total cells empty. Its 59 seconds are
        // written as 0:00:59, and its mode gets its own text.
        QCOMPARE(QString::fromUtf8(csv.mid(kBom.size())),
                 kHeader + QStringLiteral("2026-06-01 08:05:09,2401000123,张三,3,10,30,40,80,1:02:05,考试\r\n"
                                          "2026-06-01 08:05:09,2401000123,李四,3,,30,,,0:00:59,专项练习\r\n"));
    }

    // What the candidate typed is written so that a spreadsheet shows it as typed and runs nothing.
    void typedTextsAreShownNeverRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << "王五"
                               << "王五";
        // A cell that begins with =, +, -, @ or a tab gets a leading apostrophe and is put in
        // quotes. Quotes inside the text are doubled, as in any quoted cell.
        QTest::newRow("formula") << "=HYPERLINK(\"http://x\")"
                                 << "\"'=HYPERLINK(\"\"http://x\"\")\"";
        QTest::newRow("plus") << "+1+1"
                              << "\"'+1+1\"";
        QTest::newRow("minus") << "-2+3"
                               << "\"'-2+3\"";
        QTest::newRow("at") << "@SUM(A1)"
                            << "\"'@SUM(A1)\"";
        QTest::newRow("tab") << "\tx"
                             << "\"'\tx\"";
        // A plain negative whole number is left as it is, so only text that merely starts with a
        // minus gets the apostrophe.
        QTest::newRow("a negative number is a number") << "-12"
                                                       << "-12";
        QTest::newRow("comma") << "张,三"
                               << "\"张,三\"";
        QTest::newRow("quote") << "A \"B\""
                               << "\"A \"\"B\"\"\"";
        QTest::newRow("line break") << "A\nB"
                                    << "\"A\nB\"";
        // An empty name gives an empty cell, not a pair of quotes.
        QTest::newRow("empty") << ""
                               << "";
    }

    void typedTextsAreShownNeverRun()
    {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        // Each case is run once through the name column and once through the ticket column, so
        // both columns are checked with the same rule.
        for (const bool asTicket : {false, true}) {
            const ExamRecord e = asTicket ? exam(name, QStringLiteral("张三")) : exam(QStringLiteral("1"), name);
            const QString text = QString::fromUtf8(examsCsv({e}).mid(kBom.size()));
            // The mark has already been dropped in bytes. What is left is split after the header,
            // and only the start of the row up to the checked cell is compared.
            const QString row = text.mid(kHeader.size());
            const QString expected = asTicket ? QStringLiteral("2026-06-01 08:05:09,%1,张三,").arg(cell)
                                              : QStringLiteral("2026-06-01 08:05:09,1,%1,").arg(cell);
            QVERIFY2(row.startsWith(expected), qPrintable(row));
        }
    }
};

QTEST_GUILESS_MAIN(ExamsCsvTest)
#include "tst_examscsv.moc"
