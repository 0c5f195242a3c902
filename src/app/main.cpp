#include "startup/Main.h"
#include "desk/widgets/DeskWindows.h"
#include "paper/Login.h"
#include "paper/widgets/PaperWindows.h"
#include "platform/Platform.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/QtDialogs.h"
#include "review/widgets/ReviewWindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelt"));
    zelt::ui::applyLook(app);
    zelt::setDialogs(std::make_shared<zelt::QtDialogs>());

    // A second copy shows its message box and ends here, before any window opens.
    zelt::platform::SingleInstance instance;
    if (!zelt::Main(instance)) {
        return 0;
    }
#ifdef ZELT_TEST_EDITION
    zelt::useTestEdition();
#endif

    zelt::ui::registerPaperWindows();
    zelt::ui::registerDeskWindows();
    zelt::ui::registerReviewWindows();

    if (!zelt::ui::openFirstWindow()) {
        return 0;
    }
    // The program ends when its last window closes, or at once when a window ends it.
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
