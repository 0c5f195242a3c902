#pragma once

#include "paper/Login.h"
#include "platform/widgets/PictureForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelt::platform::ui
{
class PictureButton;
} // namespace zelt::platform::ui

namespace zelt::paper::ui
{

/// The login window: ticket number, name, identity card number and, while an earlier paper exists, the keyword
/// that resumes it or draws a new one. Every opening starts from the designer contents, with the ticket number and
/// name of this user's last login in place of the designer's.
class frmLogin : public platform::ui::PictureForm
{
    Q_OBJECT
  public:
    /// What OK and Cancel do to the exam: the session binds them to its state and the login flows.
    struct Service {
        /// OK with the ticket number, name and keyword typed (loginOK()).
        std::function<LoginOutcome(const QString &ticketNumber, const QString &name, const QString &keyword)> ok;
        /// Cancel, before the program ends (loginCancel()).
        std::function<LoginCancelResult()> cancel;
    };

    /// The window as view says (loginView()), with OK and Cancel running service.
    frmLogin(const LoginView &view, Service service, QWidget *parent = nullptr);

    QLineEdit *txtTestNumber;
    QLineEdit *txtTestName;
    QLineEdit *txtIDNumber;
    platform::ui::PictureButton *cmdOK;
    platform::ui::PictureButton *cmdCancel;
    QLabel *Label1;
    QLineEdit *txtPassword;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *LabVersion;
    QLabel *LabUnsaved;       ///< what "qoj" and a new draw do with unsaved work left by an exam that ended badly
    QPushButton *cmdHistory;  ///< "成绩记录": the score history
    QPushButton *cmdNotebook; ///< "错题本": the notebook of missed points
    QPushButton *cmdPractice; ///< "专项练习": practice of one question, without the clock

  Q_SIGNALS:
    /// OK was accepted: name, ticket number and keyword are stored; the notice is next.
    void loggedIn();
    /// Cancel (or Esc, or the window manager's close) has left the exam; the program ends.
    void cancelled();
    /// "成绩记录": the candidate wants to see the score history; the login stays open.
    void historyRequested();
    /// "错题本": the candidate wants to see the missed points; the login stays open.
    void notebookRequested();
    /// "专项练习": the candidate wants to practise one question; the login stays open.
    void practiceRequested();

  private Q_SLOTS:
    void cmdOK_Click();
    void cmdCancel_Click();

  private:
    void Form_Load(const LoginView &view);

    Service m_service;
};

} // namespace zelt::paper::ui
