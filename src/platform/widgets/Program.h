#pragma once

#include <functional>

namespace zelt::ui
{

/// Ends the program at once (cancel in the splash or login window): the event loop is left as soon as the
/// current handler returns, whatever windows are still open.
void endProgram();

/// Replaces what endProgram() does, so a test can see the call without leaving its own loop; null restores it.
void setProgramEnder(std::function<void()> ender);

} // namespace zelt::ui
