/*
 * Turns the login and notice windows' inputs into decisions on the shared ExamState: resource
 * paths, the remembered ticket number and name, keyword handling, Cancel and the starting time.
 * loginOK writes TestName, TestNumber and, once the keyword is accepted, LoginKey, which
 * noticeView and startingTime read afterwards. The remembered login is an INI file kept through
 * QSettings, and loginOK writes it only after accepting a keyword.
 */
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

namespace zelt::paper
{

void setResourcePaths(startup::ExamState &state)
{
    state.ResFolder = platform::layout::resourceFolder();
    // The trailing backslash matters: index paths are appended to ResTempFolder with no separator
    // of their own.
    state.ResTempFolder = platform::layout::unpackFolder() + QLatin1Char('\\');
}

void splashLogin(startup::ExamState &state, const std::function<void()> &prepareDosFolder)
{
    if (prepareDosFolder) {
        platform::continueOnError(prepareDosFolder);
    }
    platform::continueOnError([&] { setResourcePaths(state); });
}

void useTestEdition(startup::ExamState &state)
{
    state.Edition = startup::fixed::testEdition();
    setResourcePaths(state);
}

namespace
{

const QString kTicketKey = QStringLiteral("login/ticketNumber");
const QString kNameKey = QStringLiteral("login/name");

} // namespace

QString rememberedLoginPath()
{
    return platform::paths::userDataFolder() + QStringLiteral("/login.ini");
}

std::optional<RememberedLogin> rememberedLogin()
{
    if (!QFileInfo(rememberedLoginPath()).isFile()) {
        return std::nullopt;
    }
    const QSettings file(rememberedLoginPath(), QSettings::IniFormat);
    // Both keys must be present; a file holding only one of them, or one QSettings could not
    // parse, gives nothing rather than a half-filled login.
    if (file.status() != QSettings::NoError || !file.contains(kTicketKey) || !file.contains(kNameKey)) {
        return std::nullopt;
    }
    return RememberedLogin{file.value(kTicketKey).toString(), file.value(kNameKey).toString()};
}

bool rememberLogin(const RememberedLogin &login)
{
    // The folder is made first; if it cannot be, nothing is written and false is returned.
    if (!QDir().mkpath(QFileInfo(rememberedLoginPath()).path())) {
        return false;
    }
    QSettings file(rememberedLoginPath(), QSettings::IniFormat);
    file.setValue(kTicketKey, login.ticketNumber);
    file.setValue(kNameKey, login.name);
    // sync() writes now, so status() reports the outcome of this write instead of a write
    // QSettings would do later on its own.
    file.sync();
    return file.status() == QSettings::NoError;
}

LoginView loginView(const startup::ExamState &state)
{
    LoginView v;
    v.remembered = rememberedLogin();
    v.showVersion = state.Edition == startup::fixed::testEdition();
    v.versionText = v.showVersion ? startup::fixed::testEdition() : QString();
    // A saved exam can always be resumed, whichever paper this run drew.
    v.showKeyword = state.HasOldPaper || startup::SavedExamExists();
    // The note appears only in the release edition, only when the keyword box is shown, and only
    // when the examinee folder holds unsaved work.
    if (v.showKeyword && state.Edition == startup::fixed::releaseEdition() && startup::ExamineeFolderUnsaved()) {
        v.unsavedNote = QStringLiteral("上次考试未正常结束：“") + startup::resumeKeyword() +
                        QStringLiteral("”按现有文件继续，重新抽题前先备份。");
    }
    return v;
}

LoginOutcome loginOK(startup::ExamState &state, const QString &ticketNumber, const QString &name,
                     const QString &keyword)
{
    LoginOutcome outcome;
    // A return inside the lambda ends only the lambda and keeps the kind and notice set just
    // before it; a thrown failure comes back as its description.
    const std::optional<QString> failure = platform::failureOf([&] {
        // These are stored before the keyword check, so a refused keyword still leaves the name
        // and number in the state.
        state.TestName = name;
        state.TestNumber = ticketNumber;
        // Example: an empty keyword passes this check, while an upper-case form of either keyword
        // is refused, because the comparison is exact.
        if (!keyword.isEmpty() && keyword != startup::newDrawKeyword() && keyword != startup::resumeKeyword()) {
            outcome.notice = LoginNotice{wrongKeywordText(), platform::Dialogs::Icon::None};
            outcome.kind = LoginOutcome::WrongKeyword;
            return;
        }
        if (keyword == startup::resumeKeyword()) {
            // Resuming needs either an in-progress flag together with an existing examinee folder,
            // or a saved exam.
            const bool inProgress =
                startup::ReadExamInProgress() && startup::FolderExists(platform::fixed::examineeFolder());
            if (!inProgress && !startup::SavedExamExists()) {
                outcome.notice = LoginNotice{noSavedExamText(), platform::Dialogs::Icon::None};
                outcome.kind = LoginOutcome::NothingToResume;
                return;
            }
            const startup::RestoreResult restored = startup::RestoreExamState(state);
            outcome.restored = true;
            state.HasOldPaper = true;
            if (restored.keptNewerFolder) {
                outcome.notice = LoginNotice{resumedFromFolderText(), platform::Dialogs::Icon::Information};
            }
        }
        // LoginKey is set only on this accepted path; noticeView and startingTime read it to tell
        // a resumed paper from a new draw.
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

LoginCancelResult loginCancel(startup::ExamState &state)
{
    RemoveUnpackedPaper(state);
    if (state.Edition != startup::fixed::releaseEdition()) {
        return {LoginCancelOutcome::Kept, std::nullopt};
    }
    startup::LeaveResult left;
    // When LeaveExam throws, the result is rebuilt from the disk: saved counts as false and
    // folderRemoved follows the folder's absence, so the outcome becomes FolderKeptSafe.
    if (!platform::continueOnError([&] { left = startup::LeaveExam(state); })) {
        left.saved = false;
        left.folderRemoved = !startup::NameExists(platform::fixed::examineeFolder());
        left.problem = QStringLiteral("保存时出错");
    }
    LoginCancelResult result;
    result.outcome = left.saved && left.folderRemoved ? LoginCancelOutcome::Left : LoginCancelOutcome::FolderKeptSafe;
    if (const std::optional<QString> notice = startup::LeaveNotice(left)) {
        result.notice = LoginNotice{*notice, platform::Dialogs::Icon::Exclamation};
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
    // Example: 3599 gives "59" and "59"; 3600 gives "60" and "0".
    return {QString::number(seconds / 60), QString::number(seconds % 60)};
}

NoticeTime startingTime(const startup::ExamState &state)
{
    // All conditions must hold; a resumed paper whose clock reads zero or less falls back to the
    // full time of a fresh clock.
    const bool resumed = state.LoginKey == startup::resumeKeyword() && state.PaperNO >= 1 &&
                         state.PaperNO <= bank::setCount && state.ClockReader;
    if (resumed && state.ClockReader->TimeLong() > 0) {
        return noticeTime(state.ClockReader->TimeLong());
    }
    return noticeTime(startup::SetTime::fullSeconds);
}

NoticeView noticeView(const startup::ExamState &state)
{
    NoticeView v;
    v.ticketNumber = state.TestNumber;
    v.name = state.TestName;
    // The draw choice is hidden only for the resume keyword; an empty keyword or the new-draw
    // keyword shows it.
    v.showDrawChoice = state.LoginKey != startup::resumeKeyword();
    v.time = startingTime(state);
    return v;
}

void showCmdOKErr(const QString &windowName, const QString &description)
{
    platform::dialogs().message(cmdOKErrText(windowName, description), startup::fixed::appTitle(),
                                platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::None);
}

} // namespace zelt::paper
