#include "startup/NumberText.h"

#include <cmath>

namespace zelt::startup
{

std::optional<double> numberInText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace zelt::startup
