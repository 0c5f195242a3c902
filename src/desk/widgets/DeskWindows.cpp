#include "desk/widgets/DeskWindows.h"
#include "platform/widgets/Placement.h"

#include "desk/widgets/FrmDes.h"
#include "desk/widgets/HelpViewer.h"
#include "desk/widgets/frmAbout.h"
#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"
#include "platform/AppLayout.h"
#include "platform/Paths.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Windows.h"
#include "startup/Globals.h"
#include "startup/Public.h"

#include <QPointer>

// Resources of a static library are registered by hand, once.
static void initDeskResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(desk);
        return true;
    }();
    Q_UNUSED(done);
}

namespace zelt::ui
{

namespace
{

struct Desk {
    QPointer<frmMain> main;
    QPointer<frmSuspend> bar;
    QPointer<FrmDes> syllabus;
    QPointer<frmAbout> about;
    QPointer<HelpViewer> help;
};

Desk &desk()
{
    static Desk d;
    return d;
}

void bringForward(QWidget *w)
{
    // A window that opens (not one already on screen) is placed on the desk's main window, below the exam bar.
    if (!w->isVisible()) {
        placeWindow(w, desk().main && desk().main->isVisible() ? desk().main.data() : nullptr);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void ensureDeskResources()
{
    initDeskResources();
}

QFont deskFont(double points, bool bold)
{
    QFont f = simSun(points);
    f.setBold(bold);
    return f;
}

QString helpFilePath()
{
    return paths::hostPath(layout::helpFile());
}

void registerDeskWindows()
{
    ensureDeskResources();
    setOpener(Screen::Desk, [] { openDesk(); });
}

void openDesk()
{
    ensureDeskResources();
    Desk &d = desk();
    const bool created = !d.main;
    if (created) {
        d.main = new frmMain();
        d.main->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    if (!d.bar) {
        d.bar = new frmSuspend();
    }
    d.bar->setMainWindow(d.main);
    d.bar->show();
    if (created) {
        placeWindow(d.main); // below the bar, now that it is on screen
    }
    d.main->show();
    bringForward(d.main);
}

frmMain *deskMain()
{
    return desk().main;
}

frmSuspend *deskBar()
{
    return desk().bar;
}

void showSyllabus()
{
    ensureDeskResources();
    Desk &d = desk();
    if (!d.syllabus) {
        d.syllabus = new FrmDes();
    }
    bringForward(d.syllabus);
}

void showAbout()
{
    ensureDeskResources();
    Desk &d = desk();
    if (!d.about) {
        d.about = new frmAbout();
    }
    bringForward(d.about);
}

void showHelp()
{
    Desk &d = desk();
    if (!d.help) {
        d.help = new HelpViewer();
    }
    d.help->load(helpFilePath());
    bringForward(d.help);
}

bool saveForSessionEnd()
{
    Desk &d = desk();
    if (d.bar) {
        d.bar->tmrTest->stop();
    }
    const GlobalState &g = G();
    if (!g.ClockReader || g.PaperNO < 1) {
        return true; // no paper in this run: what is on disk stays as it is
    }
    return SaveExamState(); // the examinee folder stays: the program ends, the candidate does not leave
}

} // namespace zelt::ui
