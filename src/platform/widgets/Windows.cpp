/*
 * Keeps one process-wide table from screen to opener. setOpener replaces an entry, open runs it
 * only when a non-empty function is registered, and clearOpeners empties the table.
 */
#include "platform/widgets/Windows.h"

#include <map>

namespace zelt::ui
{

namespace
{
std::map<Screen, std::function<void()>> &openers()
{
    static std::map<Screen, std::function<void()>> table;
    return table;
}
} // namespace

void setOpener(Screen screen, std::function<void()> opener)
{
    openers()[screen] = std::move(opener);
}

bool hasOpener(Screen screen)
{
    const auto it = openers().find(screen);
    // An entry that holds an empty function counts as unregistered.
    return it != openers().end() && it->second;
}

bool open(Screen screen)
{
    if (!hasOpener(screen)) {
        return false;
    }
    // A copy: the opener may register again while it runs.
    const std::function<void()> opener = openers()[screen];
    opener();
    return true;
}

void clearOpeners()
{
    openers().clear();
}

} // namespace zelt::ui
