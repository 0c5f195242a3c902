/*
 * Checks the reader and writer for the scoring-point text. Records are separated by '###' and
 * fields by '@@@'; nothing is trimmed, empty pieces are kept, and the leftmost separator wins when
 * at signs or hashes run on. compose is checked as the exact inverse of parse. The marks
 * conversion is checked on its own and through the line and design record accessors. Missing
 * fields and records, the marker and result-file lookups, and the token splitter cut are covered
 * too.
 */
#include "grading/ScoringFile.h"

#include <QtTest>
#include <optional>

using namespace zelt::grading::scoring;

// Registers QList<QStringList> so it can serve as a QTest data column type.
Q_DECLARE_METATYPE(QList<QStringList>)

class ScoringFileTest : public QObject
{
    Q_OBJECT

  private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("fields");
        // Empty text gives no records at all rather than one empty record, and composing no
        // records gives the empty text back.
        QTest::newRow("empty text: no records") << "" << QList<QStringList>{};
        QTest::newRow("one record") << "2@@@a.c@@@10" << QList<QStringList>{{"2", "a.c", "10"}};
        QTest::newRow("two records") << "a@@@b###c@@@d" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        // A trailing '###' opens a last record with no fields, and composing that empty record
        // writes the separator again.
        QTest::newRow("trailing separator: an empty record") << "a@@@b###" << QList<QStringList>{{"a", "b"}, {}};
        QTest::newRow("nothing trimmed") << " a @@@\r\nb\r\n" << QList<QStringList>{{" a ", "\r\nb\r\n"}};
        QTest::newRow("empty fields kept") << "@@@@@@x" << QList<QStringList>{{"", "", "x"}};
        // "@@@@" is a field separator followed by "@": the leftmost separator counts.
        QTest::newRow("four at signs") << "a@@@@b" << QList<QStringList>{{"a", "@b"}};
        QTest::newRow("tokens and variants stay in the field")
            << "1@@@f@@@5@@@m@@@x@@y$z@@@E" << QList<QStringList>{{"1", "f", "5", "m", "x@@y$z", "E"}};
        // '####' splits like '@@@@': the first three hashes end the record, and the fourth starts
        // the next record's only field.
        QTest::newRow("four hashes") << "a####b" << QList<QStringList>{{"a"}, {"#b"}};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, fields);
        const ScoringFile file = ScoringFile::parse(text);
        QCOMPARE(file.size(), fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QCOMPARE(file.fields(i), fields[i]);
        }
        // Asking for the record one past the end gives an empty list rather than failing.
        QCOMPARE(file.fields(fields.size()), QStringList{});
        // Writing the records back gives the text again.
        QCOMPARE(ScoringFile::compose(fields), text);
    }

    // Marks fields are read as the classic run-time converts a text to a 16-bit integer; anything else gives none.
    void marks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value"); // -99999: no marks
        // Leading '+' and '-' signs are accepted; the range is exactly that of qint16, so 32768
        // and -32769 give none.
        QTest::newRow("plain") << "30" << 30;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("plus sign") << "+5" << 5;
        QTest::newRow("max") << "32767" << 32767;
        QTest::newRow("min") << "-32768" << -32768;
        QTest::newRow("above max") << "32768" << -99999;
        QTest::newRow("below min") << "-32769" << -99999;
        // Surrounding whitespace, including tab, CR and LF, is ignored.
        QTest::newRow("spaces around") << " 12 " << 12;
        QTest::newRow("tab and line break around") << "\t8\r\n" << 8;
        // Fractions round half to even before the range check: 2.5 gives 2 and 3.5 gives 4.
        // 32767.5 rounds to 32768 and is refused, while -32768.5 rounds to -32768 and is kept.
        QTest::newRow("2.5 to even") << "2.5" << 2;
        QTest::newRow("3.5 to even") << "3.5" << 4;
        QTest::newRow("-2.5 to even") << "-2.5" << -2;
        QTest::newRow("2.6") << "2.6" << 3;
        QTest::newRow("rounds out of range") << "32767.5" << -99999;
        QTest::newRow("rounds into range") << "-32768.5" << -32768;
        // Exponent notation is accepted; 1e400 overflows and gives none.
        QTest::newRow("exponent") << "1e2" << 100;
        QTest::newRow("huge") << "1e400" << -99999;
        QTest::newRow("word") << "ten" << -99999;
        QTest::newRow("empty") << "" << -99999;
        // Trailing text, inner spaces, the word 'inf' and full-width digits all make the whole
        // field no number.
        QTest::newRow("number and word") << "10 marks" << -99999;
        QTest::newRow("infinity word") << "inf" << -99999;
        QTest::newRow("space inside") << "1 0" << -99999;
        QTest::newRow("full-width digits") << QStringLiteral("１０") << -99999;
    }

    void marks()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        const std::optional<qint16> m = zelt::grading::scoring::marks(field);
        // The sentinel -99999 lies outside the 16-bit range, so no real marks value can be
        // mistaken for "no marks".
        QCOMPARE(m.has_value(), value != -99999);
        if (m) {
            QCOMPARE(int(*m), value);
        }
        // The same rule for both record kinds: field 2 of a line question, field 1 of the design question.
        const ScoringFile line = ScoringFile::parse(ScoringFile::compose({{"2", "a.c", field, "m", "x", "E"}}));
        QCOMPARE(line.lineMarksOf(0), m);
        const ScoringFile prog = ScoringFile::parse(ScoringFile::compose({{"out.dat", field, "x", "E"}}));
        QCOMPARE(prog.progMarksOf(0), m);
    }

    void missingFieldsGiveNothing()
    {
        // The trailing '###' makes a second, empty record, so size is 2. Record 0 has only two
        // fields, so its marks field is empty and gives none.
        const ScoringFile file = ScoringFile::parse(QStringLiteral("2@@@a.c###"));
        QCOMPARE(file.size(), 2);
        QCOMPARE(file.field(0, lineMarks), QString());
        QCOMPARE(file.lineMarksOf(0), std::nullopt);
        QCOMPARE(file.progMarksOf(1), std::nullopt);
        // An index past the last record gives none too, instead of failing.
        QCOMPARE(file.lineMarksOf(5), std::nullopt);
    }

    void firstMarkerAndResultFile()
    {
        const ScoringFile file =
            ScoringFile::parse(ScoringFile::compose({{"2", "a.c", "10"}, {"2", "a.c", "10", "found", "x", "E"}}));
        // The first record has no marker field: the next one's is taken.
        QCOMPARE(file.firstMarker(), QStringLiteral("found"));
        // resultFile is field 0 of record 0, here '2', whatever kind of record that is. An empty
        // file has neither a marker nor a result file.
        QCOMPARE(file.resultFile(), QStringLiteral("2"));
        QCOMPARE(ScoringFile().firstMarker(), QString());
        QCOMPARE(ScoringFile().resultFile(), QString());
    }

    void cutKeepsEmptyPieces()
    {
        // An empty string gives no pieces at all, unlike '@@', which gives two empty ones; a
        // trailing separator adds an empty last piece.
        QCOMPARE(cut(QString(), tokenSeparator), QStringList{});
        QCOMPARE(cut(QStringLiteral("@@"), tokenSeparator), (QStringList{"", ""}));
        QCOMPARE(cut(QStringLiteral("x@@y@@"), tokenSeparator), (QStringList{"x", "y", ""}));
    }
};

QTEST_GUILESS_MAIN(ScoringFileTest)
#include "tst_scoringfile.moc"
