#pragma once

#include <QtGlobal>

namespace zelt::paper
{

/// A set number drawn uniformly from 1 to the number of sets.
qint16 randomSetNumber();

} // namespace zelt::paper
