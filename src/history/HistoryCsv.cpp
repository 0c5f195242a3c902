/*
 * Turns history records into CSV bytes, one row of history table cell texts per record after a
 * header row, and writes them through QSaveFile.
 */
#include "history/HistoryCsv.h"

#include "history/HistoryTable.h"
#include "startup/CsvField.h"

#include <QSaveFile>

namespace zelt::history
{

namespace
{

QByteArray csvRow(const QStringList &cells)
{
    QStringList fields;
    for (const QString &c : cells) {
        fields << startup::csvField(c);
    }
    // Each row is UTF-8 encoded and ends in CRLF.
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace

QByteArray historyCsv(const QList<ExamRecord> &exams)
{
    QByteArray csv("\xEF\xBB\xBF");
    csv += csvRow(historyColumnTitles());
    for (const ExamRecord &e : exams) {
        QStringList cells;
        // Casts every index from 0 to historyColumnCount - 1 to HistoryColumn, so cells follow the
        // enum's order.
        for (int c = 0; c < historyColumnCount; ++c) {
            cells << historyCellText(e, static_cast<HistoryColumn>(c));
        }
        csv += csvRow(cells);
    }
    return csv;
}

std::optional<QString> saveHistoryCsv(const QString &path, const QList<ExamRecord> &exams)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QByteArray csv = historyCsv(exams);
    // A short write or a failed commit returns the error; without commit QSaveFile discards its
    // temporary, leaving any existing file as it was.
    if (file.write(csv) != csv.size() || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

} // namespace zelt::history
