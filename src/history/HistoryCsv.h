#pragma once

#include "history/HistoryRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The history as a CSV file for spreadsheets: the history table's columns and texts, UTF-8 with a byte-order mark
// (so spreadsheet programs read the Chinese texts right), CRLF line ends.
namespace zelt::history
{

/// One CSV field: quoted when it holds a comma, a quote or a line break (quotes doubled); a text that a spreadsheet
/// would take for a formula (starting with = + - @, a tab or a carriage return) gets a leading ' first.
QString csvField(const QString &text);

/// The header row and one row per attempt, in the order given.
QByteArray historyCsv(const QList<ExamRecord> &exams);

/// Writes historyCsv() to a host path, replacing the file in one step. Nothing on success, else what went wrong.
std::optional<QString> saveHistoryCsv(const QString &path, const QList<ExamRecord> &exams);

} // namespace zelt::history
