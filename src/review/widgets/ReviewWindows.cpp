#include "review/widgets/ReviewWindows.h"

#include "platform/widgets/Windows.h"
#include "review/widgets/FrmGrade.h"

namespace zelt::ui
{

void registerReviewWindows()
{
    setOpener(Screen::Results, [] {
        auto *window = new frmGrade; // deletes itself when closed
        window->show();
    });
}

} // namespace zelt::ui
