#pragma once

#include "history/HistoryRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The history as a CSV file for spreadsheets: the history table's columns and texts, each cell written by
// csvField() (a text that looks like a formula is shown, never run), UTF-8 with a byte-order mark (so spreadsheet
// programs read the Chinese texts right), CRLF line ends.
namespace zelt::history
{

/// The header row and one row per attempt, in the order given.
QByteArray historyCsv(const QList<ExamRecord> &exams);

/// Writes historyCsv() to a host path, replacing the file in one step. Nothing on success, else what went wrong.
std::optional<QString> saveHistoryCsv(const QString &path, const QList<ExamRecord> &exams);

} // namespace zelt::history
