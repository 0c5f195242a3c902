#pragma once

#include "startup/ExamClock.h"
#include "startup/ExamState.h"

#include <QString>
#include <memory>

namespace testsupport
{

/// Gives the exam in state a new clock and its reader; the clock reads time ("00:45:10") unless time is empty, when
/// it keeps a fresh clock's own time.
inline void setClock(zelt::ExamState &state, const QString &time)
{
    state.ExamClock = std::make_shared<zelt::SetTime>();
    if (!time.isEmpty()) {
        state.ExamClock->SetReloadTime(time);
    }
    state.ClockReader = std::make_shared<zelt::GetTime>();
    state.ClockReader->WriteTime(state.ExamClock);
}

} // namespace testsupport
