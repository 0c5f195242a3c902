#pragma once

class QWidget;
class QRect;

namespace zelt::platform::ui
{

/// The part of the screen of w (or of opener) where a window can be placed in full: the available area without
/// the band that an always-on-top tool window at the top edge (the exam bar) covers.
QRect placementArea(const QWidget *w, const QWidget *opener = nullptr);

/// Places a top-level window: centred on opener (or on its screen), made smaller when it does not fit, and kept
/// inside placementArea(), so its title bar and buttons can always be reached. Call it before showing the window
/// (and again after a change of screen or size).
void placeWindow(QWidget *w, const QWidget *opener = nullptr);

} // namespace zelt::platform::ui
