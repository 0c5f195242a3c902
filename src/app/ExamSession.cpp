#include "app/ExamSession.h"

#include "desk/PdosFolder.h"
#include "desk/widgets/ExamDesk.h"
#include "desk/widgets/frmSuspend.h"
#include "grading/HandIn.h"
#include "online/widgets/WebPane.h"
#include "paper/PaperDraw.h"
#include "paper/widgets/frmLogin.h"
#include "paper/widgets/frmSplash.h"
#include "paper/widgets/frmSplashNote.h"
#include "platform/widgets/Program.h"
#include "review/widgets/frmGrade.h"
#include "startup/ExamClock.h"
#include "startup/Globals.h"
#include "startup/Main.h"
#include "startup/Public.h"

namespace zelt
{

namespace
{

template <typename Window> Window *showNew(Window *w)
{
    w->show();
    w->activateWindow();
    return w;
}

} // namespace

ExamSession::ExamSession(QObject *parent) : QObject(parent)
{
    m_desk = std::make_unique<ui::ExamDesk>([this] { return handIn(); });
    connect(m_desk.get(), &ui::ExamDesk::graded, this, [this] { showResults(); });
}

ExamSession::~ExamSession() = default;

bool ExamSession::openFirstWindow()
{
    switch (firstWindow()) {
    case FirstWindow::Splash:
        showSplash();
        return true;
    case FirstWindow::Login:
        showLogin();
        return true;
    case FirstWindow::None:
        break;
    }
    return false;
}

void ExamSession::showSplash()
{
    auto *splash = showNew(new ui::frmSplash(prepareDosFolderAtLogin));
    connect(splash, &ui::frmSplash::loginChosen, this, [this] { showLogin(); });
    connect(splash, &ui::frmSplash::cancelled, this, [this] { leave(); });
}

void ExamSession::showLogin()
{
    auto *login = showNew(new ui::frmLogin);
    connect(login, &ui::frmLogin::loggedIn, this, [this] { showNotice(); });
    connect(login, &ui::frmLogin::cancelled, this, [this] { leave(); });
}

void ExamSession::showNotice()
{
    auto *notice = showNew(new ui::frmSplashNote);
    connect(notice, &ui::frmSplashNote::paperOpened, this, [this] { showDesk(); });
    connect(notice, &ui::frmSplashNote::leftWithoutPaper, this, [this] { showLogin(); });
}

void ExamSession::showDesk()
{
    m_desk->open();
}

void ExamSession::showResults()
{
    auto *results = new ui::frmGrade(ui::resultsWebPane()); // deletes itself when closed
    connect(results, &ui::frmGrade::backToExam, this, [this] { showDesk(); });
    connect(results, &ui::frmGrade::leftToLogin, this, [this] { showLogin(); });
    results->show();
}

HandInResult ExamSession::handIn()
{
    const GlobalState &g = G();
    return HandIn(g.ClockReader ? g.ClockReader->TimeStr() : QString());
}

bool ExamSession::saveForSessionEnd()
{
    if (ui::frmSuspend *bar = m_desk->bar()) {
        bar->tmrTest->stop();
    }
    const GlobalState &g = G();
    if (!g.ClockReader || g.PaperNO < 1) {
        return true; // no paper in this run: what is on disk stays as it is
    }
    return SaveExamState(); // the examinee folder stays: the program ends, the candidate does not leave
}

void ExamSession::leave()
{
    ui::endProgram();
}

} // namespace zelt
