#include "startup/FreshClock.h"

#include "startup/ExamClock.h"
#include "startup/ExamState.h"

#include <memory>

namespace zelt
{

void startFreshClock(ExamState &state)
{
    state.ExamClock.reset();
    state.ClockReader.reset();
    state.ExamClock = std::make_shared<SetTime>();
    state.ClockReader = std::make_shared<GetTime>();
    state.ClockReader->WriteTime(state.ExamClock);
}

} // namespace zelt
