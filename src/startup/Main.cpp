#include "startup/Main.h"

#include "platform/AppLayout.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/FileServices.h"
#include "startup/Globals.h"

namespace zelt
{

bool Main(platform::SingleInstance &instance)
{
    if (!instance.acquire()) {
        dialogs().message(QStringLiteral("程序已经运行，不能再次装载。"), fixed::appTitle(), Dialogs::Buttons::Ok,
                          Dialogs::Icon::Exclamation);
        return false;
    }
    GlobalState &g = G();
    g.DownloadIni = layout::indexFile();
    g.ResTempFolder = layout::unpackFolder() + QLatin1Char('\\');
    g.Edition = fixed::releaseEdition();
    g.HasOldPaper = false;
    continueOnError([&] { g.HasOldPaper = FolderExists(fixed::examineeFolder()); });
    g.StateSaved = false;
    // When this fails the drawing tries again.
    continueOnError([] {
        if (!NameExists(fixed::wexam())) {
            CreateFolder(fixed::wexam());
        }
    });
    return true;
}

FirstWindow firstWindow()
{
    if (G().Edition == fixed::releaseEdition()) {
        return FirstWindow::Splash;
    }
    if (G().Edition == fixed::testEdition()) {
        return FirstWindow::Login;
    }
    return FirstWindow::None;
}

} // namespace zelt
