#include "review/BackToDesk.h"

#include "startup/ExamClock.h"
#include "startup/FreshClock.h"
#include "startup/Globals.h"

#include <exception>

namespace zelt::review
{

GoBackOutcome GoBack()
{
    GlobalState &g = G();
    bool timeLeft = false;
    try {
        timeLeft = g.ClockReader && g.ClockReader->TimeLong() >= 1;
    } catch (const std::exception &) {
        timeLeft = false; // a reader without a clock: the desk needs a clock, so it gets a fresh one
    }
    if (timeLeft) {
        return GoBackOutcome::Continued;
    }
    startFreshClock();
    return GoBackOutcome::FreshClock;
}

} // namespace zelt::review
