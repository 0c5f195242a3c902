#include "startup/FreshClock.h"

#include "startup/ExamClock.h"
#include "startup/Globals.h"

#include <memory>

namespace zelt
{

void startFreshClock()
{
    GlobalState &g = G();
    g.ExamClock.reset();
    g.ClockReader.reset();
    g.ExamClock = std::make_shared<SetTime>();
    g.ClockReader = std::make_shared<GetTime>();
    g.ClockReader->WriteTime(g.ExamClock);
}

} // namespace zelt
