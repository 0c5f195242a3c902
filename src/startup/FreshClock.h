#pragma once

#include <QString>

namespace zelt::startup
{

struct ExamState;

/// Starts the exam clock of state at time (a time text as SetTime::SetReloadTime reads it, "00:45:10"): a new
/// clock in ExamClock and its reader in ClockReader. Every clock of an exam is started here: a new paper at the full
/// exam time, a resumed one at its saved time.
void startClock(ExamState &state, const QString &time);

/// Starts the clock of state at the full exam time (SetTime::fullSeconds).
void startFreshClock(ExamState &state);

} // namespace zelt::startup
