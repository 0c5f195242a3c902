#pragma once

namespace zelt
{

struct ExamState;

/// Starts a fresh one-hour clock pair in ExamClock and ClockReader.
void startFreshClock(ExamState &state);

} // namespace zelt
