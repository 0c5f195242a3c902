#pragma once

#include <QString>

#include "startup/Globals.h"

// The grading part of a graded hand-in: grading the three questions into the score records of G().
namespace zelt
{

class TcScoreClss;

/// Releases G().gScoreBlank, gScoreModi and gScoreProg.
void ClearScores();

/// Copies the results of the grading just run (TcGrade's module variables) into record, as question n
/// ("1", "2" or "3"; question "3" has 40 full marks, the others 30).
void FillScore(TcScoreClss &record, const QString &n);

/// ClearScores(), then grades BlankSet, ModiSet and ProgSet against the candidate's files in examineeFolder into
/// new records gScoreBlank, gScoreModi and gScoreProg. Stops silently at the first failure (for example an unset
/// question set), keeping the records already filled. Writes nothing to disk.
void GradePaper(const QString &examineeFolder = fixed::examineeFolder());

} // namespace zelt
