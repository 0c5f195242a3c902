/*
 * Ties the splash, login and notice screens to the screen registry and picks the program's first
 * window. Registration must come first, because opening a screen only works once an opener has
 * been set for it.
 */
#include "paper/widgets/PaperWindows.h"

#include "paper/widgets/frmLogin.h"
#include "paper/widgets/frmSplash.h"
#include "paper/widgets/frmSplashNote.h"
#include "platform/widgets/Windows.h"
#include "startup/Main.h"

namespace zelt::ui
{

namespace
{
// Each opening allocates a fresh window with no parent and shows it. All three window classes set
// WA_DeleteOnClose, so a window frees itself once closed.
template <typename Window> void showNew()
{
    auto *w = new Window;
    w->show();
    w->activateWindow();
}
} // namespace

void registerPaperWindows()
{
    setOpener(Screen::Splash, showNew<frmSplash>);
    setOpener(Screen::Login, showNew<frmLogin>);
    setOpener(Screen::Notice, showNew<frmSplashNote>);
}

bool openFirstWindow()
{
    switch (firstWindow()) {
    case FirstWindow::Splash:
        return open(Screen::Splash);
    case FirstWindow::Login:
        return open(Screen::Login);
    case FirstWindow::None:
        break;
    }
    // Reached only for FirstWindow::None.
    return false;
}

} // namespace zelt::ui
