#pragma once

#include "startup/ExamClock.h"
#include "startup/Globals.h"

#include <QString>
#include <memory>

namespace testsupport
{

/// Gives the exam a new clock and its reader; the clock reads time ("00:45:10") unless time is empty, when it keeps
/// a fresh clock's own time.
inline void setClock(const QString &time)
{
    zelt::G().ExamClock = std::make_shared<zelt::SetTime>();
    if (!time.isEmpty()) {
        zelt::G().ExamClock->SetReloadTime(time);
    }
    zelt::G().ClockReader = std::make_shared<zelt::GetTime>();
    zelt::G().ClockReader->WriteTime(zelt::G().ExamClock);
}

} // namespace testsupport
