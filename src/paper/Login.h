#pragma once

#include "platform/Dialogs.h"
#include "startup/Keywords.h"

#include <QString>
#include <functional>
#include <optional>

// The decisions of the splash, login and notice windows. A window reads its controls, calls one of these and
// shows what it returns.
namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::paper
{

/// Sets ResFolder (application folder\Resource) and the unpack folder ResTempFolder (application
/// folder\Resource\TEMP\), which holds the marker folder.
void setResourcePaths(startup::ExamState &state);

/// The splash window's login: prepares the DOS-box folder by calling prepareDosFolder, then sets the resource
/// paths. Each step runs even when the one before failed; nothing is reported.
void splashLogin(startup::ExamState &state, const std::function<void()> &prepareDosFolder);

/// Makes this run the test edition ("测试版"): there is no splash window, so the resource paths are set here.
/// The DOS-box folder is not prepared.
void useTestEdition(startup::ExamState &state);

/// The ticket number and name of this user's last accepted login.
struct RememberedLogin {
    QString ticketNumber;
    QString name;
};
/// The file that keeps them: userDataFolder()/login.ini (the user's own data, never the examinee folder).
QString rememberedLoginPath();
/// The last accepted login of this user; nothing when none was kept or the file cannot be read.
std::optional<RememberedLogin> rememberedLogin();
/// Keeps login for the next start; false when it could not be written (the login goes on all the same).
bool rememberLogin(const RememberedLogin &login);

/// What the login window shows when it opens.
struct LoginView {
    bool showVersion = false; ///< LabVersion is shown (test edition)
    QString versionText;      ///< its text: "测试版" in the test edition
    bool showKeyword = false; ///< the keyword box with its caption and both hints (an earlier paper exists)
    QString unsavedNote;      ///< what "qoj" and a new draw do with unsaved work on disk ("" when there is none)
    std::optional<RememberedLogin> remembered; ///< ticket number and name of the last login, in place of the defaults
};
LoginView loginView(const startup::ExamState &state);

/// A message the login's flows leave to the window: shown in a box captioned loginNoticeCaption() ("系统提示")
/// with an OK button and the icon given.
struct LoginNotice {
    QString text;
    platform::Dialogs::Icon icon = platform::Dialogs::Icon::None;
};
QString loginNoticeCaption();
/// The text of a wrong keyword.
QString wrongKeywordText();

/// What the login window's OK came to.
struct LoginOutcome {
    enum Kind {
        Opened,          ///< TestName, TestNumber and LoginKey are set: open the notice window, close the login
        WrongKeyword,    ///< notice is wrongKeywordText(): the window shows it and stays as it is
        NothingToResume, ///< "qoj" found no saved exam; notice is noSavedExamText(): the window stays as it is
        Failed           ///< a step failed: show cmdOKErrText("frmLogin", description); the window stays usable
    };
    Kind kind = Failed;
    bool restored = false; ///< the saved exam was restored ("qoj")
    QString description;   ///< for Failed: what went wrong
    /// What to tell the candidate before anything else happens: the refusal, nothing to resume, or (Opened) that
    /// the examinee folder is resumed as it is (resumedFromFolderText()).
    std::optional<LoginNotice> notice;
};

/// Login OK: stores the name and ticket number (neither is checked), then accepts the keyword only when it is
/// exactly empty, "yuf" or "qoj" (case sensitive, no trimming). "qoj" restores the saved exam (or the exam a
/// crash ended, from the examinee folder as it is, and says so); with nothing to resume it says so and the window
/// stays. On success LoginKey becomes the keyword and the ticket number and name are remembered for the next login.
/// Shows nothing itself: what is to be said is in the outcome's notice.
LoginOutcome loginOK(startup::ExamState &state, const QString &ticketNumber, const QString &name,
                     const QString &keyword);

/// What the login window's Cancel did before the program ends.
enum class LoginCancelOutcome {
    Kept,           ///< test edition: nothing saved, nothing removed
    Left,           ///< release edition: the exam is saved and the examinee folder is gone
    FolderKeptSafe, ///< release edition: the save is incomplete, so the examinee folder was kept (and the candidate
                    ///< was told why and where)
};

/// What the login window's Cancel did, and what the candidate is to be told of it.
struct LoginCancelResult {
    LoginCancelOutcome outcome = LoginCancelOutcome::Kept;
    std::optional<LoginNotice> notice; ///< why and where the examinee folder was kept
};

/// Login Cancel: in the release edition saves the exam unless a save of this run still holds it, then removes the
/// examinee folder, but only when the saved copy holds all of it (so no work is ever lost); when the folder stays
/// the notice says why and where. The test edition touches nothing. Both remove the unpack folder. The caller shows
/// the notice, then ends the program.
LoginCancelResult loginCancel(startup::ExamState &state);

/// The message when "qoj" resumes the examinee folder as it is (the one when it finds nothing to resume is
/// noSavedExamText(), paper/WindowMessages.h).
QString resumedFromFolderText();

/// The remaining time as the notice window shows it: whole minutes and seconds, without leading zeros ("60", "0").
struct NoticeTime {
    QString minutes; ///< for LabTimeMM
    QString seconds; ///< for LabTimeSS
};
/// The notice's fields of a time of the given seconds.
NoticeTime noticeTime(qint32 seconds);
/// The time the paper starts with: the restored clock's when the earlier paper is resumed ("qoj") and time is left
/// on it, else a fresh clock's full hour (a new paper, or a resumed one whose time ran out).
NoticeTime startingTime(const startup::ExamState &state);

/// What the notice window shows when it opens.
struct NoticeView {
    QString ticketNumber;       ///< for LabNum
    QString name;               ///< for LabName
    bool showDrawChoice = true; ///< both options (random, fixed); hidden when the earlier paper is resumed
    NoticeTime time;            ///< startingTime(): the time the desk will start counting from
};
NoticeView noticeView(const startup::ExamState &state);

/// Shows the message of a failed OK: windowName + " - cmdOKErr - " + description, the application title as
/// caption, an OK button.
void showCmdOKErr(const QString &windowName, const QString &description);

} // namespace zelt::paper
