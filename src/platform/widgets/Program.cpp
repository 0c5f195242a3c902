#include "platform/widgets/Program.h"

#include <QCoreApplication>

namespace zelt::ui
{

namespace
{
std::function<void()> &ender()
{
    static std::function<void()> f;
    return f;
}
} // namespace

void endProgram()
{
    if (ender()) {
        ender()();
        return;
    }
    QCoreApplication::exit(0);
}

void setProgramEnder(std::function<void()> f)
{
    ender() = std::move(f);
}

} // namespace zelt::ui
