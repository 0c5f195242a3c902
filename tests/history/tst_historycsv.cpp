/*
 * Tests the history table and its CSV export. csvField quotes and protects a single cell.
 * historyColumnTitles, historyCellText and historySortKey give each column its title, shown text
 * and sort value. historyCsv writes every record as a BOM-prefixed, CRLF-separated file with those
 * titles and texts, and saveHistoryCsv writes that file to disk or returns a message saying why it
 * could not.
 */
#include "history/HistoryCsv.h"
#include "history/HistoryTable.h"
#include "startup/CsvField.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zelt::history;

namespace
{

ExamRecord sample()
{
    ExamRecord e;
    e.handedIn = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7));
    e.ticket = QStringLiteral("240199990001");
    e.name = QStringLiteral("ZELT学员");
    e.set = 7;
    e.blank = 20;
    e.modi = 30;
    e.prog = 10;
    e.total = 60;
    e.secondsUsed = 3599;
    // Handed in three times, the last time with 85.
    e.handIns = 3;
    e.latestTotal = 85;
    return e;
}

} // namespace

class HistoryCsvTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << QStringLiteral("张三") << QStringLiteral("张三");
        // An empty input stays empty and gets no quotes.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("comma") << QStringLiteral("a,b") << QStringLiteral("\"a,b\"");
        QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        // A lone carriage return inside the text also forces quoting, not only a line feed.
        QTest::newRow("carriage return inside") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
        QTest::newRow("formula =") << QStringLiteral("=1+1") << QStringLiteral("\"'=1+1\"");
        QTest::newRow("formula +") << QStringLiteral("+A1") << QStringLiteral("\"'+A1\"");
        QTest::newRow("formula -") << QStringLiteral("-2+3") << QStringLiteral("\"'-2+3\"");
        QTest::newRow("formula @") << QStringLiteral("@SUM(A1)") << QStringLiteral("\"'@SUM(A1)\"");
        // Only the first character decides. A tab followed by = gets one apostrophe in front of
        // the tab.
        QTest::newRow("formula tab") << QStringLiteral("\t=1") << QStringLiteral("\"'\t=1\"");
        QTest::newRow("formula with quotes")
            << QStringLiteral("=HYPERLINK(\"x\",\"y\")") << QStringLiteral("\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"");
        // A plain whole number is a number, not a formula.
        QTest::newRow("negative number") << QStringLiteral("-2") << QStringLiteral("-2");
        // A sign followed by digits only, whether + or -, counts as a number. A = or - later in
        // the text changes nothing.
        QTest::newRow("signed number") << QStringLiteral("+86") << QStringLiteral("+86");
        QTest::newRow("sign inside") << QStringLiteral("a=b-c") << QStringLiteral("a=b-c");
    }
    void field()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(zelt::startup::csvField(text), field);
    }

    void cellTexts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The time cell shows minutes only, so the 7 seconds of the sample are dropped.
        QTest::newRow("time") << int(HistoryColumn::HandedIn) << "日期时间"
                              << "2026-03-01 09:05";
        QTest::newRow("ticket") << int(HistoryColumn::Ticket) << "准考证号"
                                << "240199990001";
        QTest::newRow("name") << int(HistoryColumn::Name) << "姓名"
                              << "ZELT学员";
        QTest::newRow("set") << int(HistoryColumn::Set) << "套题"
                             << "7";
        QTest::newRow("blank") << int(HistoryColumn::Blank) << "程序填空"
                               << "20";
        QTest::newRow("modi") << int(HistoryColumn::Modi) << "程序修改"
                              << "30";
        QTest::newRow("prog") << int(HistoryColumn::Prog) << "程序设计"
                              << "10";
        QTest::newRow("total") << int(HistoryColumn::Total) << "总分"
                               << "60";
        QTest::newRow("latest total") << int(HistoryColumn::LatestTotal) << "最新总分"
                                      << "85";
        QTest::newRow("hand-ins") << int(HistoryColumn::HandIns) << "交卷次数"
                                  << "3";
        // 3599 seconds is written as 00:59:59, with hours padded to two digits.
        QTest::newRow("time used") << int(HistoryColumn::TimeUsed) << "用时"
                                   << "00:59:59";
        QTest::newRow("mode") << int(HistoryColumn::Mode) << "方式"
                              << "考试";
    }
    void cellTexts()
    {
        QFETCH(int, column);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The title list must have exactly one title per column, and the column enum indexes into
        // it.
        QCOMPARE(historyColumnTitles().size(), historyColumnCount);
        QCOMPARE(historyColumnTitles().at(column), title);
        QCOMPARE(historyCellText(sample(), HistoryColumn(column)), text);
    }

    void practiceAttemptCells()
    {
        ExamRecord e = sample();
        e.mode = Mode::Practice;
        e.blank.reset();
        e.prog.reset();
        e.total.reset();
        e.secondsUsed = 2 * 3600 + 61;
        // An empty optional mark or total gives an empty cell. 2 hours and 61 seconds is written
        // as 02:01:01.
        QCOMPARE(historyCellText(e, HistoryColumn::Mode), QStringLiteral("练习"));
        QCOMPARE(historyCellText(e, HistoryColumn::Blank), QString());
        QCOMPARE(historyCellText(e, HistoryColumn::Total), QString());
        QCOMPARE(historyCellText(e, HistoryColumn::TimeUsed), QStringLiteral("02:01:01"));
        // Not graded sorts below no marks at all.
        QVERIFY(historySortKey(e, HistoryColumn::Blank).toInt() < 0);
        e.blank = 0;
        QCOMPARE(historySortKey(e, HistoryColumn::Blank).toInt(), 0);
    }

    void sortKeysAreNumbers()
    {
        ExamRecord a = sample();
        ExamRecord b = sample();
        a.total = 9;
        b.total = 10;
        // As text "9" > "10"; as numbers it is the other way round.
        QVERIFY(historySortKey(a, HistoryColumn::Total).toInt() < historySortKey(b, HistoryColumn::Total).toInt());
        a.handIns = 9;
        b.handIns = 10;
        QVERIFY(historySortKey(a, HistoryColumn::HandIns).toInt() < historySortKey(b, HistoryColumn::HandIns).toInt());
        b.handedIn = a.handedIn.addSecs(1);
        // Hand-in times are compared as 64-bit numbers, so a difference of one second still orders
        // the rows.
        QVERIFY(historySortKey(a, HistoryColumn::HandedIn).toLongLong() <
                historySortKey(b, HistoryColumn::HandedIn).toLongLong());
    }

    void wholeFile()
    {
        ExamRecord odd = sample();
        odd.name = QStringLiteral("=cmd|' /C calc'!A0");
        odd.mode = Mode::Practice;
        odd.blank.reset();
        odd.total.reset();
        odd.latestTotal.reset();
        odd.handIns = 1;
        // Two records give a header, two rows and a final CRLF.
        const QByteArray csv = historyCsv({sample(), odd});
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        // The 3 bytes skipped are the mark. Because the file ends with CRLF, splitting it leaves
        // an empty last element.
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines,
                 (QStringList{
                     QStringLiteral(
                         "日期时间,准考证号,姓名,套题,程序填空,程序修改,程序设计,总分,最新总分,交卷次数,用时,方式"),
                     QStringLiteral("2026-03-01 09:05,240199990001,ZELT学员,7,20,30,10,60,85,3,00:59:59,考试"),
                     QStringLiteral("2026-03-01 09:05,240199990001,\"'=cmd|' /C calc'!A0\",7,,30,10,,,1,00:59:59,练习"),
                     QString(),
                 }));
        // An empty history is the header alone.
        QCOMPARE(historyCsv({}),
                 QByteArray("\xEF\xBB\xBF") +
                     QStringLiteral(
                         "日期时间,准考证号,姓名,套题,程序填空,程序修改,程序设计,总分,最新总分,交卷次数,用时,方式\r\n")
                         .toUtf8());
    }

    void saveWritesTheFileOrSaysWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("成绩.csv"));
        // An empty optional means success, and the bytes on disk must equal historyCsv for the
        // same records.
        QCOMPARE(saveHistoryCsv(path, {sample()}), std::optional<QString>());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), historyCsv({sample()}));
        // A path under a folder that does not exist makes the save fail, and the failure carries a
        // non-empty message.
        const std::optional<QString> failure = saveHistoryCsv(dir.filePath(QStringLiteral("missing/x.csv")), {});
        QVERIFY(failure);
        QVERIFY(!failure->isEmpty());
    }
};

QTEST_GUILESS_MAIN(HistoryCsvTest)
#include "tst_historycsv.moc"
