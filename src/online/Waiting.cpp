/*
 * Maps the tag of the window that opens the waiting window to its look; an unknown tag leaves the
 * height unchanged.
 */
#include "online/Waiting.h"

namespace zelt::online
{

WaitingLook WaitingLookFor(const QString &tag)
{
    if (tag == QLatin1String("frmSuspend")) {
        return {1900, false, true, false, true};
    }
    if (tag == QLatin1String("frmLogin")) {
        return {1900, true, false, false, false};
    }
    return {std::nullopt, false, true, false, false};
}

} // namespace zelt::online
