#pragma once

#include "history/HistoryRecords.h"

#include <QList>

namespace zelt::TcGrade
{
struct GradedQuestion;
}

namespace zelt::history
{

/// The scoring points of one graded question (1..3) as the history keeps them: one per scoring record, earned when
/// it earned marks (a missed point may have no error text of its own), with the error text, the candidate's line
/// and the correct line where grading collected them.
QList<PointRecord> pointRecords(int question, const TcGrade::GradedQuestion &graded);

} // namespace zelt::history
