/*
 * Makes an LC_CTYPE-only locale current for the calling thread, remembering the previous one, and
 * undoes both in the destructor.
 */
#include "platform/CtypeLocale.h"

#include <clocale>
#include <locale.h>

namespace zelt::platform
{

ScopedCtypeLocale::ScopedCtypeLocale(const char *name)
{
    locale_t loc = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        m_locale = loc;
        m_previous = uselocale(loc);
    }
}

ScopedCtypeLocale::~ScopedCtypeLocale()
{
    if (m_locale) {
        // The previous locale is restored before this one is freed, so the thread is never left
        // using a freed locale.
        uselocale(static_cast<locale_t>(m_previous));
        freelocale(static_cast<locale_t>(m_locale));
    }
}

} // namespace zelt::platform
