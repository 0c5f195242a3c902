/*
 * Scales a unit random value to a set number; with setCount 10, r = 0.37 gives floor(4.7) = 4.
 */
#include "paper/RandomSet.h"

#include "paper/BankSettings.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace zelt::paper
{

qint16 randomSetNumber()
{
    const double r = platform::randomUnit();
    const int n = static_cast<int>(std::floor(r * bank::setCount + 1));
    // The clamp guards both ends should r reach 0 or 1.
    return static_cast<qint16>(std::clamp(n, 1, bank::setCount));
}

} // namespace zelt::paper
