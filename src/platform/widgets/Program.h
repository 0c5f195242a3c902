#pragma once

#include <functional>

namespace zelt::platform::ui
{

/// Ends the program at once (cancel in the splash or login window): the event loop is left as soon as the
/// current handler returns, whatever windows are still open.
void endProgram();

/// Calls handler once when the session ends: the desktop session asks the program to save (logout, shutdown) or
/// the system asks the process to end (SIGTERM, SIGHUP, SIGINT on POSIX systems). From then on sessionEnding() is
/// true, and windows that refuse the user's close let the system's close go through.
void onSessionEnd(std::function<void()> handler);
bool sessionEnding();

/// Runs the session-end handler as the system's request would (tests).
void endSessionNow();

/// Replaces what endProgram() does, so a test can see the call without leaving its own loop; null restores it.
void setProgramEnder(std::function<void()> ender);

} // namespace zelt::platform::ui
