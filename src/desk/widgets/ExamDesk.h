#pragma once

#include "desk/CodeService.h"
#include "desk/HandInWarning.h"
#include "desk/widgets/frmMain.h"
#include "desk/widgets/frmSuspend.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace zelt::desk::ui
{

class FrmDes;
class FrmEditor;
class FrmHandInCheck;
class HelpViewer;
class frmAbout;

/// What the desk's code editor needs from the layers above the desk: the paper's files and the services that
/// compile, run and check them. Given by the exam session; without it the editor does not open.
struct EditorSupport {
    /// Host path of the examinee folder.
    std::function<QString()> examineeFolder;
    /// The program files of the paper's questions, in question order (BLANK1.C, MODI1.C, PROG1.C).
    std::function<QStringList()> fileNames;
    /// A fresh compile-and-run service for the files of fileNames() in examineeFolder().
    std::function<std::unique_ptr<editor::CodeService>()> makeService;
    /// The warnings before a hand-in (blanks left, marker lines changed, a stale result file ...), each with its
    /// file and line where known; unsaved: the editor's files with changes not saved.
    std::function<QList<editor::HandInWarning>(const QStringList &unsaved)> handInWarnings;
    /// The question texts, parallel to fileNames(), shown beside the code; empty texts or none: no question pane.
    std::function<QStringList()> questionTexts;
};

/// What the desk needs from the exam, bound by the exam session to its state and the desk's core flows.
struct DeskService {
    /// The paper the main window shows.
    frmMain::PaperSource paper;
    /// The rules of a new exam bar, working on the exam (built afresh each time the bar opens); required.
    std::function<ExamBar()> newBar;
    /// The hand-in proper, run by the bar.
    frmSuspend::HandInService handIn;
};

/// The exam desk: the main window and the floating exam bar, opened together and kept while the exam goes on.
/// The exam reaches it as a service; a graded hand-in is reported, not answered with a window.
class ExamDesk : public QObject
{
    Q_OBJECT

  public:
    /// The desk of the exam that service is bound to.
    explicit ExamDesk(DeskService service, QObject *parent = nullptr);
    ~ExamDesk() override;

    /// Opens the desk: the main window (created afresh when it was unloaded), then the exam bar, and gives the
    /// main window the focus.
    void open();

    /// Opens the syllabus, the About window or the help viewer (the main window's menu); each exists once and is
    /// brought forward when open.
    void showSyllabus();
    void showAbout();
    void showHelp();

    /// The editor's services; set before open().
    void setEditorSupport(EditorSupport support);
    /// Opens the code editor on the program of question (0 blank, 1 modi, 2 prog), or brings it forward there,
    /// with the keyboard focus in the code.
    void openEditor(int question);
    /// Opens the code editor on fileName (a program of the paper) at line (from 1; 0: where the cursor was).
    void openEditorAt(const QString &fileName, int line);
    /// The code editor while it is open.
    FrmEditor *editor() const;
    /// Saves what the editor has not saved, without a question (the program ends); the files that could not be
    /// saved, with the reason and where their text was kept instead.
    QStringList saveEditorWork();

    /// Stops the exam clock: the bar's countdown ticks no more (the session ends with the desktop's).
    void stopClock();

    /// The main window and the exam bar while they exist.
    frmMain *main() const { return m_main; }
    frmSuspend *bar() const { return m_bar; }

  Q_SIGNALS:
    /// A hand-in graded the paper: the results are to be shown.
    void graded();

  private:
    void bringForward(QWidget *w);
    /// The check before the hand-in's confirmations: true to go on.
    bool checkBeforeHandIn();
    /// The hand-in is beginning: the editor saves its changes and closes. False (the hand-in waits, the editor
    /// shows the file) when a file the candidate handed in could not be saved; at time up what cannot be saved is
    /// named and kept aside, and the hand-in goes on.
    bool closeEditorForHandIn(bool timeUp);

    DeskService m_service;
    QPointer<frmMain> m_main;
    QPointer<frmSuspend> m_bar;
    QPointer<FrmDes> m_syllabus;
    QPointer<frmAbout> m_about;
    QPointer<HelpViewer> m_help;
    EditorSupport m_editorSupport;
    QPointer<FrmEditor> m_editor;
    QString m_editorFolder;
    QStringList m_editorFiles;
    QPointer<FrmHandInCheck> m_check;
};

} // namespace zelt::desk::ui
