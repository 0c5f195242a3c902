/*
 * Finds where on a screen a window may go and moves it there. placementArea() starts from the
 * available area of the screen that screenOf() picks and cuts off a visible always-on-top tool bar
 * along the top; placeWindow() shrinks the window to fit that area less the frame frameMargins()
 * gives, centres it, and clamps it inside.
 */
#include "platform/widgets/Placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zelt::platform::ui
{

namespace
{

QScreen *screenOf(const QWidget *w, const QWidget *opener)
{
    // A visible opener's screen wins, then w's own, then the primary screen, which may be null.
    if (opener && opener->isVisible() && opener->screen()) {
        return opener->screen();
    }
    if (w && w->screen()) {
        return w->screen();
    }
    return QGuiApplication::primaryScreen();
}

// The window manager's frame around a window: measured on a window that has one, else a usual title bar.
QMargins frameMargins(const QWidget *w, const QWidget *opener)
{
    for (const QWidget *known : {w, opener}) {
        if (known && known->isVisible() && known->isWindow()) {
            const QRect frame = known->frameGeometry();
            const QRect inner = known->geometry();
            const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                             frame.bottom() - inner.bottom());
            // A zero top margin counts as not measured, so the next window or the fixed guess is
            // used.
            if (m.top() > 0) {
                return m;
            }
        }
    }
    return {4, 30, 4, 4};
}

} // namespace

QRect placementArea(const QWidget *w, const QWidget *opener)
{
    QScreen *screen = screenOf(w, opener);
    if (!screen) {
        return {};
    }
    QRect area = screen->availableGeometry();
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *other : windows) {
        if (other == w || !other->isVisible() || other->windowType() != Qt::Tool ||
            !other->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            continue;
        }
        const QRect g = other->frameGeometry();
        // A bar along the top edge: windows go below it.
        if (g.intersects(area) && g.top() <= area.top() + area.height() / 4 && g.height() < area.height() / 4) {
            area.setTop(std::max(area.top(), g.bottom() + 1));
        }
    }
    return area;
}

void placeWindow(QWidget *w, const QWidget *opener)
{
    if (!w) {
        return;
    }
    const QRect area = placementArea(w, opener);
    if (area.isEmpty()) {
        return;
    }
    const QMargins m = frameMargins(w, opener);
    // Too big for the screen: smaller, as far as the window allows.
    QSize inner = w->size();
    const int maxWidth = area.width() - m.left() - m.right();
    const int maxHeight = area.height() - m.top() - m.bottom();
    if (inner.width() > maxWidth || inner.height() > maxHeight) {
        // With margins 4,30,4,4 and 1040 available rows, a 1200-high window is cut to 1006, though
        // never below its minimum size.
        inner = inner.boundedTo(QSize(maxWidth, maxHeight)).expandedTo(w->minimumSize());
        w->resize(inner);
    }
    const QSize outer(inner.width() + m.left() + m.right(), inner.height() + m.top() + m.bottom());
    const QPoint centre = opener && opener->isVisible() ? opener->frameGeometry().center() : area.center();
    int x = centre.x() - outer.width() / 2;
    int y = centre.y() - outer.height() / 2;
    // std::max keeps the upper bound at least the lower, so a window still too big is pinned to
    // the left and top edges, where its title bar stays reachable.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    w->move(x, y); // the position of the frame
}

} // namespace zelt::platform::ui
