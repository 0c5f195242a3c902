#pragma once

#include <QMainWindow>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;

namespace zelt::desk::ui
{

/// The candidate's desk: the examinee folder, the three question texts, the DOS box, help, syllabus and About.
/// Its close box only hides it; the exam bar brings it back. The hand-in unloads it.
class frmMain : public QMainWindow
{
    Q_OBJECT

  public:
    /// The paper the window shows, read when it loads and when a question is chosen.
    struct PaperSource {
        /// The set number of the paper, 1 to 10 (0: none), for the caption.
        std::function<int()> setNumber;
        /// The text of question (0 fill-in, 1 correction, 2 design); empty when there is none or it cannot be read.
        std::function<QString(int question)> questionText;
    };

    /// Shows the questions of the paper that paper reads.
    explicit frmMain(PaperSource paper, QWidget *parent = nullptr);

    /// Closes and destroys the window for good (the hand-in); the close box only hides it.
    void unload();

    QFrame *FrameURL = nullptr;
    QFrame *FrameItem = nullptr;
    QFrame *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LabHostFolder = nullptr; ///< the host folder behind Label2's Windows path
    QPushButton *CmdPblank = nullptr;
    QPushButton *CmdPmodi = nullptr;
    QPushButton *CmdPdesi = nullptr;
    QPushButton *CmdEditBlank = nullptr; ///< "编辑": the fill-in question's program in the code editor
    QPushButton *CmdEditModi = nullptr;
    QPushButton *CmdEditDesi = nullptr;
    QTextEdit *RichTxtNotes = nullptr;

    QMenu *mnuTestItem = nullptr;
    QAction *mnuStartKsFolder = nullptr;
    QAction *mnukong = nullptr;
    QAction *mnuSetPath = nullptr;
    QAction *mnuOpenFolder = nullptr; ///< "打开考生文件夹": the examinee folder in the desktop's file manager
    QAction *mnuEditCode = nullptr;   ///< "编辑代码" (F2): the program of the question shown, in the code editor
    QMenu *mnuHelp = nullptr;
    QAction *mnuSysHelp = nullptr;
    QAction *mnuCon = nullptr;
    QAction *mnuBar = nullptr;
    QAction *mnuAbout = nullptr;

  Q_SIGNALS:
    /// The close box hid the window (the exam bar's first panel then offers to show it).
    void hiddenByCloseBox();
    /// The menu asked for the help file, the syllabus or the About window.
    void helpRequested();
    void syllabusRequested();
    void aboutRequested();
    /// The candidate asked for the program of a question (0 fill-in, 1 correction, 2 design) in the code editor.
    void editCodeRequested(int question);

  public Q_SLOTS:
    void Form_Load();
    void CmdPblank_Click();
    void CmdPmodi_Click();
    void CmdPdesi_Click();
    void mnuStartKsFolder_Click();
    void mnuSetPath_Click();
    void mnuOpenFolder_Click();
    void mnuEditCode_Click();
    void mnuSysHelp_Click();
    void mnuCon_Click();
    void mnuAbout_Click();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void showQuestion(int index);

    bool m_unloading = false;
    PaperSource m_paper;
    int m_shownQuestion = 0; ///< the question whose text the notes box shows
};

} // namespace zelt::desk::ui
