#include "desk/widgets/ExamDesk.h"

#include "desk/widgets/DeskLook.h"
#include "desk/widgets/FrmDes.h"
#include "desk/widgets/HelpViewer.h"
#include "desk/widgets/frmAbout.h"
#include "desk/widgets/frmMain.h"
#include "platform/widgets/Placement.h"

#include <QMetaMethod>

namespace zelt::ui
{

ExamDesk::ExamDesk(frmSuspend::HandInService handIn, QObject *parent) : QObject(parent), m_handIn(std::move(handIn))
{
    ensureDeskResources();
}

ExamDesk::~ExamDesk() = default;

void ExamDesk::open()
{
    ensureDeskResources();
    const bool created = !m_main;
    if (created) {
        m_main = new frmMain();
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_main, &frmMain::helpRequested, this, &ExamDesk::showHelp);
        connect(m_main, &frmMain::syllabusRequested, this, &ExamDesk::showSyllabus);
        connect(m_main, &frmMain::aboutRequested, this, &ExamDesk::showAbout);
    }
    if (!m_bar) {
        m_bar = new frmSuspend(m_handIn);
        // Only a desk whose graded hand-in leads somewhere lets the bar report it; otherwise the bar says that
        // no results can be shown.
        if (isSignalConnected(QMetaMethod::fromSignal(&ExamDesk::graded))) {
            connect(m_bar, &frmSuspend::graded, this, &ExamDesk::graded);
        }
    }
    m_bar->setMainWindow(m_main);
    m_bar->show();
    if (created) {
        placeWindow(m_main); // below the bar, now that it is on screen
    }
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
}

void ExamDesk::bringForward(QWidget *w)
{
    // A window that opens (not one already on screen) is placed on the main window, below the exam bar.
    if (!w->isVisible()) {
        placeWindow(w, m_main && m_main->isVisible() ? m_main.data() : nullptr);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void ExamDesk::showSyllabus()
{
    ensureDeskResources();
    if (!m_syllabus) {
        m_syllabus = new FrmDes();
    }
    bringForward(m_syllabus);
}

void ExamDesk::showAbout()
{
    ensureDeskResources();
    if (!m_about) {
        m_about = new frmAbout();
    }
    bringForward(m_about);
}

void ExamDesk::showHelp()
{
    if (!m_help) {
        m_help = new HelpViewer();
    }
    m_help->load(helpFilePath());
    bringForward(m_help);
}

} // namespace zelt::ui
