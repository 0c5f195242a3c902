#pragma once

#include <QWidget>
#include <functional>

namespace zelt::review::ui
{

/// The web pane over the results window's question page. The pane and the choice of its page live in a higher
/// layer, so whoever opens the results window hands both in.
struct ResultsWebPane {
    /// Makes the pane as a child of parent.
    std::function<QWidget *(QWidget *parent)> create;
    /// Loads the page chosen for this moment into a pane that create made.
    std::function<void(QWidget *pane)> navigate;
};

} // namespace zelt::review::ui
