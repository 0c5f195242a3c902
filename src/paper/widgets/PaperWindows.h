#pragma once

namespace zelt::ui
{

/// Registers how the splash, login and notice screens open: each opening shows a new window in its designer
/// state.
void registerPaperWindows();

/// Opens the first window of the program for the current Edition: the splash window for "发行版", the login
/// window for "测试版". False when the edition has no first window (or it is not registered).
bool openFirstWindow();

} // namespace zelt::ui
