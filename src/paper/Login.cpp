#include "paper/Login.h"

#include "paper/BankSettings.h"
#include "paper/UnpackFolder.h"
#include "paper/WindowMessages.h"
#include "platform/AppLayout.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/UserData.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/Public.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zelt
{

void setResourcePaths(ExamState &state)
{
    state.ResFolder = layout::resourceFolder();
    state.ResTempFolder = layout::unpackFolder() + QLatin1Char('\\');
}

void splashLogin(ExamState &state, const std::function<void()> &prepareDosFolder)
{
    if (prepareDosFolder) {
        continueOnError(prepareDosFolder);
    }
    continueOnError([&] { setResourcePaths(state); });
}

void useTestEdition(ExamState &state)
{
    state.Edition = fixed::testEdition();
    setResourcePaths(state);
}

namespace
{

const QString kTicketKey = QStringLiteral("login/ticketNumber");
const QString kNameKey = QStringLiteral("login/name");

} // namespace

QString rememberedLoginPath()
{
    return paths::userDataFolder() + QStringLiteral("/login.ini");
}

std::optional<RememberedLogin> rememberedLogin()
{
    if (!QFileInfo(rememberedLoginPath()).isFile()) {
        return std::nullopt;
    }
    const QSettings file(rememberedLoginPath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError || !file.contains(kTicketKey) || !file.contains(kNameKey)) {
        return std::nullopt;
    }
    return RememberedLogin{file.value(kTicketKey).toString(), file.value(kNameKey).toString()};
}

bool rememberLogin(const RememberedLogin &login)
{
    if (!QDir().mkpath(QFileInfo(rememberedLoginPath()).path())) {
        return false;
    }
    QSettings file(rememberedLoginPath(), QSettings::IniFormat);
    file.setValue(kTicketKey, login.ticketNumber);
    file.setValue(kNameKey, login.name);
    file.sync();
    return file.status() == QSettings::NoError;
}

LoginView loginView(const ExamState &state)
{
    LoginView v;
    v.remembered = rememberedLogin();
    v.showVersion = state.Edition == fixed::testEdition();
    v.versionText = v.showVersion ? fixed::testEdition() : QString();
    // A saved exam can always be resumed, whichever paper this run drew.
    v.showKeyword = state.HasOldPaper || SavedExamExists();
    if (v.showKeyword && state.Edition == fixed::releaseEdition() && ExamineeFolderUnsaved()) {
        v.unsavedNote = QStringLiteral("上次考试未正常结束：“") + resumeKeyword() +
                        QStringLiteral("”按现有文件继续，重新抽题前先备份。");
    }
    return v;
}

LoginOutcome loginOK(ExamState &state, const QString &ticketNumber, const QString &name, const QString &keyword)
{
    LoginOutcome outcome;
    const std::optional<QString> failure = failureOf([&] {
        state.TestName = name;
        state.TestNumber = ticketNumber;
        if (!keyword.isEmpty() && keyword != newDrawKeyword() && keyword != resumeKeyword()) {
            outcome.notice = LoginNotice{wrongKeywordText(), Dialogs::Icon::None};
            outcome.kind = LoginOutcome::WrongKeyword;
            return;
        }
        if (keyword == resumeKeyword()) {
            const bool inProgress = ReadExamInProgress() && FolderExists(fixed::examineeFolder());
            if (!inProgress && !SavedExamExists()) {
                outcome.notice = LoginNotice{noSavedExamText(), Dialogs::Icon::None};
                outcome.kind = LoginOutcome::NothingToResume;
                return;
            }
            const RestoreResult restored = RestoreExamState(state);
            outcome.restored = true;
            state.HasOldPaper = true;
            if (restored.keptNewerFolder) {
                outcome.notice = LoginNotice{resumedFromFolderText(), Dialogs::Icon::Information};
            }
        }
        state.LoginKey = keyword;
        outcome.kind = LoginOutcome::Opened;
        if (!rememberLogin({ticketNumber, name})) {
            qWarning("the ticket number and name could not be kept in %s", qPrintable(rememberedLoginPath()));
        }
    });
    if (failure) {
        outcome.kind = LoginOutcome::Failed;
        outcome.description = *failure;
    }
    return outcome;
}

LoginCancelResult loginCancel(ExamState &state)
{
    RemoveUnpackedPaper(state);
    if (state.Edition != fixed::releaseEdition()) {
        return {LoginCancelOutcome::Kept, std::nullopt};
    }
    LeaveResult left;
    if (!continueOnError([&] { left = LeaveExam(state); })) {
        left.saved = false;
        left.folderRemoved = !NameExists(fixed::examineeFolder());
        left.problem = QStringLiteral("保存时出错");
    }
    LoginCancelResult result;
    result.outcome = left.saved && left.folderRemoved ? LoginCancelOutcome::Left : LoginCancelOutcome::FolderKeptSafe;
    if (const std::optional<QString> notice = LeaveNotice(left)) {
        result.notice = LoginNotice{*notice, Dialogs::Icon::Exclamation};
    }
    return result;
}

QString loginNoticeCaption()
{
    return QStringLiteral("系统提示");
}

QString wrongKeywordText()
{
    return QStringLiteral("密码错误,请重输!");
}

QString resumedFromFolderText()
{
    return QStringLiteral("考生文件夹中有上次考试未保存的文件，将按考生文件夹中现有的文件继续考试。");
}

NoticeTime noticeTime(qint32 seconds)
{
    return {QString::number(seconds / 60), QString::number(seconds % 60)};
}

NoticeTime startingTime(const ExamState &state)
{
    const bool resumed =
        state.LoginKey == resumeKeyword() && state.PaperNO >= 1 && state.PaperNO <= bank::setCount && state.ClockReader;
    if (resumed && state.ClockReader->TimeLong() > 0) {
        return noticeTime(state.ClockReader->TimeLong());
    }
    return noticeTime(SetTime::fullSeconds);
}

NoticeView noticeView(const ExamState &state)
{
    NoticeView v;
    v.ticketNumber = state.TestNumber;
    v.name = state.TestName;
    v.showDrawChoice = state.LoginKey != resumeKeyword();
    v.time = startingTime(state);
    return v;
}

void showCmdOKErr(const QString &windowName, const QString &description)
{
    dialogs().message(cmdOKErrText(windowName, description), fixed::appTitle(), Dialogs::Buttons::Ok,
                      Dialogs::Icon::None);
}

} // namespace zelt
