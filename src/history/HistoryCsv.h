#pragma once

#include "history/HistoryRecords.h"

#include <QByteArray>
#include <QList>

// The score history as a CSV file for a spreadsheet.
namespace zelt::history
{

/// The attempts as CSV: UTF-8 with a byte-order mark (so a spreadsheet reads the Chinese text right), a header row
/// in Chinese, one row per attempt in the order given, lines ended by CR LF, every cell written by csvField() (a
/// name that looks like a formula is shown, never run). Marks that were not graded are empty cells.
QByteArray examsCsv(const QList<ExamRecord> &exams);

} // namespace zelt::history
