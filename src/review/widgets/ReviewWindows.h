#pragma once

namespace zelt::ui
{

/// Registers how the results window is opened (Screen::Results): a fresh window each time.
void registerReviewWindows();

} // namespace zelt::ui
