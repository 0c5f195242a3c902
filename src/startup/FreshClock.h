#pragma once

namespace zelt
{

/// Starts a fresh one-hour clock pair in ExamClock and ClockReader.
void startFreshClock();

} // namespace zelt
