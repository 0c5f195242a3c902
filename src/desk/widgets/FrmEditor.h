#pragma once

#include "desk/CodeService.h"
#include "platform/CodeFile.h"

#include <QMainWindow>
#include <QStringList>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QTabWidget;
class QTextDocument;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class QsciScintilla;

namespace zelt::desk::ui
{

/// The code editor: the question files of the examinee folder as tabs, their answer lines and blanks marked and
/// listed, saving as GBK with the files' own line ends, and compiling and running through the service it is given,
/// with the compiler's messages (a click jumps to the line), standard input and the program's output below.
/// It reports what the user did by signals and opens no other window.
class FrmEditor : public QMainWindow
{
    Q_OBJECT

  public:
    /// folder: host path of the examinee folder; fileNames: the files to open, one tab each, in order (the
    /// question files of the paper). service must outlive the window.
    FrmEditor(const QString &folder, const QStringList &fileNames, editor::CodeService &service,
              QWidget *parent = nullptr);
    ~FrmEditor() override;

    /// Makes the tab of fileName (letter case ignored) the current one; false when there is none.
    bool showFile(const QString &fileName);
    /// The file of the current tab.
    QString currentFile() const;
    /// The editor of fileName, or nullptr.
    QsciScintilla *editorOf(const QString &fileName) const;
    /// The files with changes not saved yet, in tab order.
    QStringList unsavedFiles() const;
    /// The marks of fileName as shown now.
    QList<editor::Mark> marksOf(const QString &fileName) const;

    /// Saves every file with changes (the hand-in), asking before writing over a file that another program
    /// changed; returns the files not saved, each with the reason, and shows the first of them.
    QStringList saveAll();
    /// Saves every file with changes without a question (the time is up, the program ends); the text of a file
    /// that cannot be saved is kept aside in a file of its own. Returns the files that could not be saved, each
    /// with the reason and where their text was kept.
    QStringList saveAllQuietly();
    /// Closes the window without a question, once the files have been saved (saveAll, saveAllQuietly): text still
    /// not on disk is kept aside first; when that fails too, the window stays open and false is returned.
    bool closeQuietly();

    /// The question of fileName, shown beside the code while that file is shown (the pane appears with the first
    /// text given).
    void setQuestionText(const QString &fileName, const QString &text);
    /// Gives the keyboard focus to the code of the current file.
    void focusCode();
    /// Host folder where text that could not be saved is kept.
    static QString keptFolder();

    QTabWidget *tabFiles = nullptr;
    QListWidget *lstMarks = nullptr;
    QTreeWidget *lstMessages = nullptr;
    QPlainTextEdit *txtOutput = nullptr;
    QPlainTextEdit *txtInput = nullptr;
    QPushButton *cmdRun = nullptr;
    QPushButton *cmdStop = nullptr;
    QLabel *labStatus = nullptr;
    QWidget *findBar = nullptr;
    QLineEdit *txtFind = nullptr;
    QLineEdit *txtReplace = nullptr;
    QPushButton *cmdFindNext = nullptr;
    QPushButton *cmdReplace = nullptr;
    QPushButton *cmdReplaceAll = nullptr;
    QWidget *questionPane = nullptr;
    QPlainTextEdit *txtQuestion = nullptr;

    QAction *mnuSave = nullptr;
    QAction *mnuUndo = nullptr;
    QAction *mnuRedo = nullptr;
    QAction *mnuFind = nullptr;
    QAction *mnuNextMark = nullptr;
    QAction *mnuRun = nullptr;
    QAction *mnuStop = nullptr;
    QAction *mnuClose = nullptr;
    QAction *mnuQuestion = nullptr;

  Q_SIGNALS:
    /// fileName was written to disk.
    void saved(const QString &fileName);
    /// The set of files with unsaved changes changed.
    void unsavedChanged(const QStringList &files);
    /// A compile-and-run ended.
    void ran(const zelt::desk::editor::RunOutcome &outcome);
    /// The window was closed (after its changes were saved or given up).
    void closed();

  public Q_SLOTS:
    /// Saves the current file (Ctrl+S); false when it was not saved (the user was told why).
    bool saveCurrent();
    /// Saves fileName; false when it was not saved.
    bool saveFile(const QString &fileName);
    /// Looks for files changed on disk by another program and offers to load them again.
    void checkDiskChanges();
    /// Moves to the next answer line or blank after the cursor (F3), selecting a blank.
    void nextMark();
    /// Saves the current file when changed, then compiles and runs it (F9).
    void compileAndRun();
    /// Ends the compile-and-run going on.
    void stopRun();
    /// Puts the cursor at line and column (from 1) of fileName.
    void jumpTo(const QString &fileName, int line, int column);
    /// Shows the find bar with the cursor in its search box.
    void showFind();
    /// Finds the next place of the search text (wrapping at the end); false when there is none.
    bool findNext();
    /// Replaces the found text (the selection) and finds the next one.
    void replaceOne();
    /// Replaces every place in the current file; returns how many.
    int replaceAll();
    /// Hides the find bar (Esc) and gives the focus back to the code.
    void closeFind();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    struct Document {
        QString name;
        QString path;
        QsciScintilla *edit = nullptr;
        bool crlf = true;
        bool readable = true;
        platform::DiskStamp stamp;
        QList<editor::Mark> marks;
        QString question;
        QString keptText;                  ///< the text last kept aside (it could not be saved)
        QTextDocument *output = nullptr;   ///< the output pane of this file
        QList<QTreeWidgetItem *> messages; ///< the message list of this file while another file is shown
        QString status;                    ///< the status line of this file while another file is shown
    };

    /// The parts of the window, built once by the constructor: the find bar (with its connections), the question,
    /// files and marks above, the run buttons, messages, input and output below, the menus (with their actions'
    /// connections), and a tab per file.
    void buildFindBar(QWidget *client, QVBoxLayout *column);
    QWidget *buildCodePanes(QWidget *parent);
    QWidget *buildRunPanes(QWidget *parent);
    void buildMenus();
    void openFiles(const QString &folder, const QStringList &fileNames);

    Document *document(const QString &fileName);
    const Document *document(const QString &fileName) const;
    Document *currentDocument();
    QsciScintilla *newEditor();
    void load(Document &doc);
    void refreshMarks(Document &doc);
    void showMarkList();
    void updateTitles();
    void showOutcome(const editor::RunOutcome &outcome);
    void setRunning(bool running);
    void selectRange(QsciScintilla *edit, int line, int column, int length);
    void messageClicked(QTreeWidgetItem *item);
    /// Writes doc to its file; the reason when it could not be written.
    std::optional<QString> write(Document &doc);
    /// Asks before writing over a file that another program changed; false when the candidate declines.
    bool mayOverwrite(const Document &doc);
    /// Writes the text of doc to a file of its own in keptFolder(); the path written, or nothing.
    std::optional<QString> keepAside(Document &doc);
    /// Puts the message list, output and status line of fileName in the panes, keeping those shown until now.
    void showPanesOf(const QString &fileName);
    /// A compile-and-run ended: its outcome goes to the panes of its file, whichever file is shown.
    void outcomeArrived(const editor::RunOutcome &outcome);

    QString m_folder;
    editor::CodeService &m_service;
    std::vector<Document> m_docs;
    QString m_runFile;
    bool m_askingDisk = false;
    bool m_quietClose = false;
    QStringList m_lastUnsaved;
    QString m_shownFile; ///< the file whose messages, output and status the panes hold
    QShortcut *m_closeFind = nullptr;
};

} // namespace zelt::desk::ui
