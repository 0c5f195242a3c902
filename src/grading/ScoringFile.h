#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Scoring-point files: records separated by "###", fields by "@@@"; inside an expected text, tokens by "@@" and
// alternatives (or parts) by "$". Answer files mark each answer place with a line containing "***found***".
// This is the one place that knows the format: the grading engine, the program runner, bank verification and the
// tests' fixture builders all read and write it through here.
namespace zelt::grading::scoring
{

inline constexpr QStringView recordSeparator = u"###";
inline constexpr QStringView fieldSeparator = u"@@@";
inline constexpr QStringView tokenSeparator = u"@@";
inline constexpr QChar variantSeparator = u'$';
/// The text that marks an answer place in an answer file.
inline constexpr QStringView foundMarker = u"***found***";

/// The fields of a record of a fill-in or correction question.
enum LineField : qsizetype {
    lineKind = 0,     ///< rule kind: "1" token match, "C"/"C16" C comparison, anything else containment
    lineFile = 1,     ///< the candidate's source file, relative to the examinee folder
    lineMarks = 2,    ///< marks of the point
    lineMarker = 3,   ///< marker text announcing the next answer line
    lineExpected = 4, ///< expected content
    lineError = 5,    ///< error text when the point is not earned
};
inline constexpr qsizetype lineFieldCount = 6;

/// The fields of a record of the design question.
enum ProgField : qsizetype {
    progResultFile = 0, ///< the result file, relative to the examinee folder (record 0's counts)
    progMarks = 1,      ///< marks of the point
    progExpected = 2,   ///< texts separated by "$" that must all occur
    progError = 3,      ///< error text when the point is not earned
};
inline constexpr qsizetype progFieldCount = 4;

/// Cuts text at every separator. An empty text gives no pieces at all; otherwise empty pieces are kept and nothing
/// is trimmed.
QStringList cut(const QString &text, QStringView separator);

/// The marks a field gives: a decimal number that converts to a 16-bit integer (blanks around it allowed,
/// fractions rounded half to even); nothing for any other text.
std::optional<qint16> marks(const QString &field);

/// Calls f(piece) for each piece of text cut at every separator, as cut() gives them, without copying.
template <typename F> void forEachPiece(QStringView text, QStringView separator, F &&f)
{
    if (text.isEmpty()) {
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            f(text.sliced(from));
            return;
        }
        f(text.sliced(from, at - from));
        from = at + separator.size();
    }
}

/// A scoring-point file cut into records and fields, and the marks of each record worked out once.
class ScoringFile
{
  public:
    ScoringFile() = default;

    /// Cuts the decoded text of a scoring-point file. An empty text has no records; a trailing "###" adds an empty
    /// record, which counts as a scoring point like any other.
    static ScoringFile parse(const QString &text);

    /// Joins records of fields into the text of a scoring-point file (the inverse of parse()).
    static QString compose(const QList<QStringList> &records);

    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    /// The records as they stand in the file.
    const QStringList &records() const { return m_records; }
    /// The fields of record i; none for an index past the end.
    QStringList fields(qsizetype i) const { return m_fields.value(i); }
    /// Field f of record i; empty when the record has no such field.
    QString field(qsizetype i, qsizetype f) const { return m_fields.value(i).value(f); }
    /// The marks of record i read as a line question's (field 2); nothing when it is not a 16-bit number.
    std::optional<qint16> lineMarksOf(qsizetype i) const { return m_lineMarks.value(i); }
    /// The marks of record i read as the design question's (field 1); nothing when it is not a 16-bit number.
    std::optional<qint16> progMarksOf(qsizetype i) const { return m_progMarks.value(i); }

    /// The marker of a line question: field 3 of the first record that has a non-empty one; empty when none has.
    QString firstMarker() const;
    /// The result file of the design question: field 0 of record 0.
    QString resultFile() const { return field(0, progResultFile); }

  private:
    QStringList m_records;
    QList<QStringList> m_fields;
    QList<std::optional<qint16>> m_lineMarks;
    QList<std::optional<qint16>> m_progMarks;
};

} // namespace zelt::grading::scoring
