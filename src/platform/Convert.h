#pragma once

#include <QStringList>
#include <QVariant>

namespace zelt::platform
{

/// The list of texts that v holds (a QStringList, or a QVariantList of texts only); anything else fails with
/// a type mismatch.
QStringList textList(const QVariant &v);

} // namespace zelt::platform
