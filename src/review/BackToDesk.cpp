#include "review/BackToDesk.h"

#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FreshClock.h"

#include <exception>

namespace zelt::review
{

GoBackOutcome GoBack(startup::ExamState &state)
{
    bool timeLeft = false;
    try {
        timeLeft = state.ClockReader && state.ClockReader->TimeLong() >= 1;
    } catch (const std::exception &) {
        timeLeft = false; // a reader without a clock: the desk needs a clock, so it gets a fresh one
    }
    if (timeLeft) {
        return GoBackOutcome::Continued;
    }
    startup::startFreshClock(state);
    return GoBackOutcome::FreshClock;
}

} // namespace zelt::review
