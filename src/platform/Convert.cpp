/*
 * Converts a variant holding a list of texts into a QStringList, throwing a type-mismatch Failure
 * for any other content.
 */
#include "platform/Convert.h"

#include "platform/Failure.h"

namespace zelt::platform
{

QStringList textList(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList) {
        return v.toStringList();
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList out;
        const QVariantList items = v.toList();
        out.reserve(items.size());
        for (const QVariant &item : items) {
            // Items must already be strings; a number in the list fails rather than being
            // converted, and an empty list gives an empty result.
            if (item.typeId() != QMetaType::QString) {
                throw Failure(errors::typeMismatch());
            }
            out.append(item.toString());
        }
        return out;
    }
    throw Failure(errors::typeMismatch());
}

} // namespace zelt::platform
