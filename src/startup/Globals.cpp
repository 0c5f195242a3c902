/*
 * Keeps one GlobalState, built at the first call to G(); resetGlobals overwrites it with a default
 * one.
 */
#include "startup/Globals.h"

#include "platform/ProcessState.h"

namespace zelt
{

GlobalState &G()
{
    static GlobalState state;
    return state;
}

void resetGlobals()
{
    G() = GlobalState();
}

namespace
{
const ProcessStore globalState(resetGlobals);
} // namespace

} // namespace zelt
