/*
 * Cuts a scoring-point file into records and fields and works out each record's marks in both the
 * line-question and the design-question layout, so callers of either kind read them by index
 * without parsing again; compose() joins fields back into the same text.
 */
#include "grading/ScoringFile.h"

#include "grading/Integer16.h"
#include "platform/Failure.h"

namespace zelt::grading::scoring
{

QStringList cut(const QString &text, QStringView separator)
{
    QStringList pieces;
    forEachPiece(text, separator, [&](QStringView piece) { pieces.append(piece.toString()); });
    return pieces;
}

std::optional<qint16> marks(const QString &field)
{
    std::optional<qint16> value;
    // A field that integer16::fromText cannot convert leaves value empty rather than stopping the
    // parse.
    platform::continueOnError([&] { value = integer16::fromText(field); });
    return value;
}

ScoringFile ScoringFile::parse(const QString &text)
{
    ScoringFile f;
    f.m_records = cut(text, recordSeparator);
    f.m_fields.reserve(f.m_records.size());
    f.m_lineMarks.reserve(f.m_records.size());
    f.m_progMarks.reserve(f.m_records.size());
    // The four lists stay index-aligned with m_records, one entry per record, short records
    // included.
    for (const QString &record : std::as_const(f.m_records)) {
        f.m_fields.append(cut(record, fieldSeparator));
        f.m_lineMarks.append(marks(f.m_fields.last().value(lineMarks)));
        f.m_progMarks.append(marks(f.m_fields.last().value(progMarks)));
    }
    return f;
}

QString ScoringFile::compose(const QList<QStringList> &records)
{
    QStringList texts;
    texts.reserve(records.size());
    for (const QStringList &fields : records) {
        texts.append(fields.join(fieldSeparator));
    }
    return texts.join(recordSeparator);
}

QString ScoringFile::firstMarker() const
{
    for (const QStringList &fields : m_fields) {
        // value() yields empty for records with fewer than four fields, so these are passed over.
        const QString marker = fields.value(lineMarker);
        if (!marker.isEmpty()) {
            return marker;
        }
    }
    return QString();
}

} // namespace zelt::grading::scoring
