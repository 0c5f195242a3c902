#include "desk/widgets/DeskWindows.h"

#include "desk/widgets/FrmDes.h"
#include "desk/widgets/HelpViewer.h"
#include "desk/widgets/frmAbout.h"
#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"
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
    return paths::hostPath(paths::appDir() + QStringLiteral("\\ZELT_2CFREE.hlp"));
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
    if (!d.main) {
        d.main = new frmMain();
        d.main->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    d.main->show();
    if (!d.bar) {
        d.bar = new frmSuspend();
    }
    d.bar->setMainWindow(d.main);
    d.bar->show();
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
    return SaveForSessionEnd();
}

} // namespace zelt::ui
