#pragma once

#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FreshClock.h"

#include <QString>

namespace testsupport
{

/// Gives the exam in state a new clock and its reader; the clock reads time ("00:45:10") unless time is empty, when
/// it keeps a fresh clock's own time.
inline void setClock(zelt::startup::ExamState &state, const QString &time)
{
    if (time.isEmpty()) {
        zelt::startup::startFreshClock(state);
    } else {
        zelt::startup::startClock(state, time);
    }
}

} // namespace testsupport
