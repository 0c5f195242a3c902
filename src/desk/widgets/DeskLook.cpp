#include "desk/widgets/DeskLook.h"

#include "platform/widgets/Look.h"

// Resources of a static library are registered by hand, once, outside any namespace.
static void initDeskResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(desk);
        return true;
    }();
    Q_UNUSED(done);
}

namespace zelt::desk::ui
{

void ensureDeskResources()
{
    initDeskResources();
}

QFont deskFont(double points, bool bold)
{
    QFont f = platform::ui::simSun(points);
    f.setBold(bold);
    return f;
}

} // namespace zelt::desk::ui
