#pragma once

namespace zelt::ui
{

/// Registers how the splash, login and notice screens open: each opening shows a new window in its designer
/// state.
void registerPaperWindows();

} // namespace zelt::ui
