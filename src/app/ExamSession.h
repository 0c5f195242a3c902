#pragma once

#include "desk/HandInResult.h"
#include "startup/ExamState.h"

#include <QObject>
#include <memory>

namespace zelt
{

namespace ui
{
class ExamDesk;
class frmGrade;
class frmLogin;
class frmSplash;
class frmSplashNote;
} // namespace ui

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

    /// The state of the exam of this run: edition, candidate, paper, clock and scores. Every window and flow of the
    /// session works on it.
    ExamState &state() { return m_state; }

    /// Opens the first window of the current edition: the splash window for "发行版", the login window for
    /// "测试版". False when the edition has no first window.
    bool openFirstWindow();

    /// Each opens its screen afresh in its designer state; the desk is shown again when it already exists.
    virtual void showSplash();
    virtual void showLogin();
    virtual void showNotice();
    virtual void showDesk();
    virtual void showResults();

    /// The exam desk (main window and exam bar) of this run.
    ui::ExamDesk &desk() { return *m_desk; }

    /// The hand-in the exam bar runs once it has stopped the clock and closed the desk: the time handed in is the
    /// clock's.
    HandInResult handIn();

    /// The session of the desktop ends (logout, shutdown): stops the clock and saves the exam of this run with its
    /// remaining time, keeping the examinee folder. True when the save was complete (or nothing needed saving).
    bool saveForSessionEnd();

    /// Ends the program (cancel in the splash or login window).
    virtual void leave();

  private:
    ExamState m_state;
    std::unique_ptr<ui::ExamDesk> m_desk;
    bool m_historyFailureShown = false; ///< the history could not record a hand-in, and the candidate was told
};

} // namespace zelt
