#include "startup/Globals.h"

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

} // namespace zelt
