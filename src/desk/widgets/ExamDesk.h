#pragma once

#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"

#include <QObject>
#include <QPointer>

namespace zelt::ui
{

class FrmDes;
class HelpViewer;
class frmAbout;

/// The exam desk: the main window and the floating exam bar, opened together and kept while the exam goes on.
/// The hand-in reaches the bar as a service; a graded hand-in is reported, not answered with a window.
class ExamDesk : public QObject
{
    Q_OBJECT

  public:
    explicit ExamDesk(frmSuspend::HandInService handIn, QObject *parent = nullptr);
    ~ExamDesk() override;

    /// Opens the desk: the main window (created afresh when it was unloaded), then the exam bar, and gives the
    /// main window the focus.
    void open();

    /// Opens the syllabus, the About window or the help viewer (the main window's menu); each exists once and is
    /// brought forward when open.
    void showSyllabus();
    void showAbout();
    void showHelp();

    /// The main window and the exam bar while they exist.
    frmMain *main() const { return m_main; }
    frmSuspend *bar() const { return m_bar; }

  Q_SIGNALS:
    /// A hand-in graded the paper: the results are to be shown.
    void graded();

  private:
    void bringForward(QWidget *w);

    frmSuspend::HandInService m_handIn;
    QPointer<frmMain> m_main;
    QPointer<frmSuspend> m_bar;
    QPointer<FrmDes> m_syllabus;
    QPointer<frmAbout> m_about;
    QPointer<HelpViewer> m_help;
};

} // namespace zelt::ui
