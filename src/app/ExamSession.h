#pragma once

#include "desk/HandInResult.h"
#include "grading/HandIn.h"
#include "history/PracticeChoice.h"
#include "startup/ExamState.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QWidget;

namespace zelt::desk::ui
{
struct DeskService;
class ExamDesk;
} // namespace zelt::desk::ui

namespace zelt::history::ui
{
class FrmPractice;
} // namespace zelt::history::ui

namespace zelt::review::ui
{
class frmGrade;
} // namespace zelt::review::ui

namespace zelt::paper::ui
{
class frmLogin;
class frmSplash;
class frmSplashNote;
} // namespace zelt::paper::ui

namespace zelt::app
{

/// One run of the simulator: owns the exam's state and the order of the windows. Each window gets what it shows and the
/// services it needs from other layers (the DOS-folder preparation, the hand-in, the web pane); it reports what the
/// candidate did, and the session opens the next window: splash -> login -> notice -> desk -> hand-in -> results ->
/// back to the desk or out to the login; cancel ends the program.
class ExamSession : public QObject
{
    Q_OBJECT

  public:
    explicit ExamSession(QObject *parent = nullptr);
    ~ExamSession() override;

    /// The state of the exam of this run: edition, candidate, paper, clock and scores. The session and the core flows
    /// it calls work on it; its windows get only the values they show and the actions bound to it.
    startup::ExamState &state() { return m_state; }

    /// Opens the first window of the current edition: the splash window for "发行版", the login window for
    /// "测试版". False when the edition has no first window.
    bool openFirstWindow();

    /// Each opens its screen afresh in its designer state; the desk is shown again when it already exists.
    virtual void showSplash();
    virtual void showLogin();
    virtual void showNotice();
    virtual void showDesk();
    virtual void showResults();
    /// The score history (成绩记录) and the notebook of missed points (错题本), each a new window with what the
    /// user's history holds; a history that cannot be opened is reported in a message box instead.
    virtual void showHistory();
    virtual void showNotebook();
    /// Opens 专项练习 for the logged-in candidate; with a question, practice of it starts at once. The practice
    /// window exists once and is brought forward when open. When it closes, a notice window hidden for it is shown
    /// again.
    void showPractice(std::optional<history::PracticeChoice> choice = std::nullopt);
    /// Answers a request to practise question (1..3) of set (the notebook's "再练此题").
    void practiseQuestion(int set, int question);
    /// Answers a request for the explanation of question (1..3) of set: the explanation window, modal.
    void explainQuestion(int set, int question);
    /// The practice window while it is open.
    history::ui::FrmPractice *practice() const;

    /// What the desk of this run needs from the exam: the paper's texts, the bar's rules and the hand-in, bound to
    /// this session's state.
    desk::ui::DeskService deskService();

    /// The exam desk (main window and exam bar) of this run.
    desk::ui::ExamDesk &desk() { return *m_desk; }

    /// The hand-in the exam bar runs once it has stopped the clock and closed the desk: the time handed in is the
    /// clock's. A graded paper is kept for the results window and recorded in the history.
    desk::HandInResult handIn();

    /// The paper of the last graded hand-in, until its results window closes (empty before and after).
    const grading::GradedPaper &gradedPaper() const { return m_graded; }
    /// Keeps paper as the graded paper that showResults() shows, as a graded hand-in does.
    void setGradedPaper(grading::GradedPaper paper) { m_graded = std::move(paper); }

    /// The session of the desktop ends (logout, shutdown): stops the clock and saves the exam of this run with its
    /// remaining time, keeping the examinee folder. True when the save was complete (or nothing needed saving).
    bool saveForSessionEnd();

    /// Ends the program (cancel in the splash or login window).
    virtual void leave();

  private:
    startup::ExamState m_state;
    grading::GradedPaper m_graded; ///< what the last hand-in graded, shown by the results window
    std::unique_ptr<desk::ui::ExamDesk> m_desk;
    QPointer<QWidget> m_history;  ///< the 成绩记录 window while it is open
    QPointer<QWidget> m_notebook; ///< the 错题本 window while it is open
    QPointer<history::ui::FrmPractice> m_practice;
    QPointer<QWidget> m_practiceOpener; ///< hidden while practice is open, shown again when it closes
    bool m_historyFailureShown = false; ///< the history could not record a hand-in, and the candidate was told
};

} // namespace zelt::app
