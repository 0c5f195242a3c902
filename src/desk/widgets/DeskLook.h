#pragma once

#include <QFont>

namespace zelt::desk::ui
{

/// Registers the desk's pictures and texts (:/desk/...); the windows that use them call it themselves.
void ensureDeskResources();

/// The desk's window font: SimSun in the given points.
QFont deskFont(double points, bool bold = false);

} // namespace zelt::desk::ui
