/*
 * Builds an exam countdown from a time text, links a reader to it, and stores both in the exam
 * state.
 */
#include "startup/FreshClock.h"

#include "startup/ExamClock.h"
#include "startup/ExamState.h"

#include <memory>

namespace zelt::startup
{

void startClock(ExamState &state, const QString &time)
{
    auto clock = std::make_shared<SetTime>();
    clock->SetReloadTime(time);
    auto reader = std::make_shared<GetTime>();
    reader->WriteTime(clock);
    state.ExamClock = std::move(clock);
    state.ClockReader = std::move(reader);
}

void startFreshClock(ExamState &state)
{
    // Formatting the full time lets both starts pass through SetReloadTime.
    startClock(state, SetTime::SecondsToStr(SetTime::fullSeconds));
}

} // namespace zelt::startup
