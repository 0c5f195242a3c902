/*
 * Runs the start steps on an ExamState and picks the first window from its Edition. Only the
 * single-instance check can stop the start. firstWindow reads the Edition that Main sets, so after
 * Main alone it gives Splash.
 */
#include "startup/Main.h"

#include "platform/AppLayout.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"

namespace zelt::startup
{

bool Main(platform::SingleInstance &instance, ExamState &state, const TellCandidate &tell)
{
    // A failed acquire returns before any state is touched; tell may be empty, and then nothing is
    // shown.
    if (!instance.acquire()) {
        if (tell) {
            tell(QStringLiteral("程序已经运行，不能再次装载。"), fixed::appTitle(),
                 platform::Dialogs::Icon::Exclamation);
        }
        return false;
    }
    state.ResTempFolder = platform::layout::unpackFolder() + QLatin1Char('\\');
    state.Edition = fixed::releaseEdition();
    // Set to false before the guarded check, so a check that throws leaves false rather than an
    // earlier value.
    state.HasOldPaper = false;
    platform::continueOnError([&] { state.HasOldPaper = FolderExists(platform::fixed::examineeFolder()); });
    state.StateSaved = false;
    // When this fails the drawing tries again.
    platform::continueOnError([] {
        if (!NameExists(platform::fixed::wexam())) {
            CreateFolder(platform::fixed::wexam());
        }
    });
    return true;
}

FirstWindow firstWindow(const ExamState &state)
{
    if (state.Edition == fixed::releaseEdition()) {
        return FirstWindow::Splash;
    }
    if (state.Edition == fixed::testEdition()) {
        return FirstWindow::Login;
    }
    return FirstWindow::None;
}

} // namespace zelt::startup
