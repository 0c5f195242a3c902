#include "platform/ProcessState.h"

#include <vector>

namespace zelt::platform
{

namespace
{
// A function-local list: stores register during static initialisation, in any order of the files.
std::vector<void (*)()> &resets()
{
    static std::vector<void (*)()> list;
    return list;
}
} // namespace

ProcessStore::ProcessStore(void (*reset)())
{
    resets().push_back(reset);
}

void resetProcessState()
{
    for (void (*reset)() : resets()) {
        reset();
    }
}

} // namespace zelt::platform
