#include "paper/Login.h"

#include "paper/PaperDraw.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/Globals.h"
#include "startup/Public.h"

namespace zelt
{

void setResourcePaths()
{
    GlobalState &g = G();
    const QString app = paths::appDir();
    g.ResFolder = paths::join(app, QStringLiteral("Resource"));
    g.MarkerFolder = paths::join(app, QStringLiteral("Resource\\Temp\\Resource"));
}

void splashLogin(const std::function<void()> &prepareDosFolder)
{
    if (prepareDosFolder) {
        continueOnError(prepareDosFolder);
    }
    continueOnError(setResourcePaths);
}

void useTestEdition()
{
    G().Edition = fixed::testEdition();
    setResourcePaths();
}

LoginView loginView()
{
    const GlobalState &g = G();
    LoginView v;
    v.showVersion = g.Edition == fixed::testEdition();
    v.versionText = v.showVersion ? fixed::testEdition() : QString();
    v.showKeyword = g.HasOldPaper;
    return v;
}

LoginOutcome loginOK(const QString &ticketNumber, const QString &name, const QString &keyword)
{
    GlobalState &g = G();
    LoginOutcome outcome;
    try {
        g.TestName = name;
        g.TestNumber = ticketNumber;
        if (!keyword.isEmpty() && keyword != newDrawKeyword() && keyword != resumeKeyword()) {
            dialogs().message(QStringLiteral("密码错误,请重输!"), QStringLiteral("系统提示"), Dialogs::Buttons::Ok,
                              Dialogs::Icon::None);
            outcome.kind = LoginOutcome::WrongKeyword;
            return outcome;
        }
        if (keyword == resumeKeyword()) {
            RestoreExamState();
            outcome.restored = true;
        }
        g.LoginKey = keyword;
        outcome.kind = LoginOutcome::Opened;
    } catch (const Failure &f) {
        outcome.kind = LoginOutcome::Failed;
        outcome.description = f.description();
    } catch (const std::exception &e) {
        outcome.kind = LoginOutcome::Failed;
        outcome.description = QString::fromLocal8Bit(e.what());
    }
    return outcome;
}

LoginCancelOutcome loginCancel()
{
    RemoveUnpackedPaper();
    if (G().Edition != fixed::releaseEdition()) {
        return LoginCancelOutcome::Kept;
    }
    bool gone = false;
    continueOnError([&] { gone = LeaveExam(); });
    return gone ? LoginCancelOutcome::Left : LoginCancelOutcome::FolderKeptSafe;
}

NoticeView noticeView()
{
    const GlobalState &g = G();
    NoticeView v;
    v.ticketNumber = g.TestNumber;
    v.name = g.TestName;
    v.showDrawChoice = g.LoginKey != resumeKeyword();
    return v;
}

void showCmdOKErr(const QString &windowName, const QString &description)
{
    dialogs().message(cmdOKErrText(windowName, description), fixed::appTitle(), Dialogs::Buttons::Ok,
                      Dialogs::Icon::None);
}

} // namespace zelt
