#pragma once

#include <QString>
#include <optional>

// The look of the waiting window for the window that opened it.
namespace zelt::online
{

/// Which parts of the waiting window show, and its height.
struct WaitingLook {
    std::optional<int> heightTwips; ///< the window's new height; nothing leaves it as it is
    bool image1 = false;
    bool image2 = true;
    bool cmdExit = false;
    bool waitBar = false;
};

/// The look for the tag naming the opening window: "frmSuspend" shows the progress bar, "frmLogin" the first
/// picture; any other tag the second picture only.
WaitingLook WaitingLookFor(const QString &tag);

} // namespace zelt::online
