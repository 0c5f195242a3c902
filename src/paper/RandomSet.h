#pragma once

#include <QtGlobal>

namespace zelt
{

/// A set number drawn uniformly from 1 to the number of sets.
qint16 randomSetNumber();

} // namespace zelt
