#pragma once

class QWidget;

namespace zelt::platform::ui
{

/// Logical pixels of a length in twips (1/1440 inch): 15 twips a pixel at 96 dpi, rounded to the nearest pixel;
/// high-DPI scaling does the rest. Every window sizes and places its controls with it.
constexpr int twips(int t)
{
    return (t + 7) / 15;
}

/// Gives w the place left, top, width, height inside its parent, all in twips.
void place(QWidget *w, int left, int top, int width, int height);

} // namespace zelt::platform::ui
