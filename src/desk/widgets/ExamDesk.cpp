#include "desk/widgets/ExamDesk.h"

#include "desk/widgets/DeskLook.h"
#include "desk/widgets/FrmDes.h"
#include "desk/widgets/FrmEditor.h"
#include "desk/widgets/FrmHandInCheck.h"
#include "desk/widgets/HelpViewer.h"
#include "desk/widgets/frmAbout.h"
#include "desk/widgets/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Placement.h"

#include <QApplication>
#include <QMetaMethod>

namespace zelt::desk::ui
{

ExamDesk::ExamDesk(DeskService service, QObject *parent) : QObject(parent), m_service(std::move(service))
{
    ensureDeskResources();
}

ExamDesk::~ExamDesk() = default;

void ExamDesk::open()
{
    ensureDeskResources();
    const bool created = !m_main;
    if (created) {
        m_main = new frmMain(m_service.paper);
        m_main->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_main, &frmMain::helpRequested, this, &ExamDesk::showHelp);
        connect(m_main, &frmMain::syllabusRequested, this, &ExamDesk::showSyllabus);
        connect(m_main, &frmMain::aboutRequested, this, &ExamDesk::showAbout);
        connect(m_main, &frmMain::editCodeRequested, this, &ExamDesk::openEditor);
    }
    if (!m_bar) {
        m_bar = new frmSuspend(m_service.newBar(), m_service.handIn);
        // Only a desk whose graded hand-in leads somewhere lets the bar report it; otherwise the bar says that
        // no results can be shown.
        if (isSignalConnected(QMetaMethod::fromSignal(&ExamDesk::graded))) {
            connect(m_bar, &frmSuspend::graded, this, &ExamDesk::graded);
        }
        m_bar->setBeforeHandIn([this](bool timeUp) { return closeEditorForHandIn(timeUp); });
        if (m_editorSupport.handInWarnings) {
            m_bar->setHandInCheck([this] { return checkBeforeHandIn(); },
                                  [this] {
                                      if (m_check) {
                                          m_check->reject();
                                      }
                                  });
        }
    }
    m_bar->setMainWindow(m_main);
    m_bar->show();
    if (created) {
        platform::ui::placeWindow(m_main); // below the bar, now that it is on screen
    }
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
}

void ExamDesk::stopClock()
{
    if (m_bar) {
        m_bar->stopClock();
    }
}

void ExamDesk::bringForward(QWidget *w)
{
    // A window that opens (not one already on screen) is placed on the main window, below the exam bar.
    if (!w->isVisible()) {
        platform::ui::placeWindow(w, m_main && m_main->isVisible() ? m_main.data() : nullptr);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void ExamDesk::showSyllabus()
{
    ensureDeskResources();
    if (!m_syllabus) {
        m_syllabus = new FrmDes();
    }
    bringForward(m_syllabus);
}

void ExamDesk::showAbout()
{
    ensureDeskResources();
    if (!m_about) {
        m_about = new frmAbout();
    }
    bringForward(m_about);
}

void ExamDesk::showHelp()
{
    if (!m_help) {
        m_help = new HelpViewer();
    }
    m_help->load(helpFilePath());
    bringForward(m_help);
}

void ExamDesk::setEditorSupport(EditorSupport support)
{
    m_editorSupport = std::move(support);
}

void ExamDesk::openEditor(int question)
{
    if (!m_editorSupport.fileNames) {
        return;
    }
    const QStringList files = m_editorSupport.fileNames();
    if (question < 0 || question >= files.size() || files.at(question).isEmpty()) {
        return; // a question without a program file
    }
    openEditorAt(files.at(question), 0);
}

void ExamDesk::openEditorAt(const QString &fileName, int line)
{
    if (!m_editorSupport.makeService || !m_editorSupport.fileNames || !m_editorSupport.examineeFolder) {
        return;
    }
    const QString folder = m_editorSupport.examineeFolder();
    const QStringList all = m_editorSupport.fileNames();
    QStringList files = all;
    files.removeAll(QString());
    if (!files.contains(fileName, Qt::CaseInsensitive)) {
        return;
    }
    // A new paper (another draw, another folder) gets a new editor; the old one asks about unsaved changes.
    if (m_editor && (folder != m_editorFolder || files != m_editorFiles)) {
        if (!m_editor->close()) {
            bringForward(m_editor);
            return;
        }
        m_editor = nullptr; // deleted from the event loop, with its service
    }
    if (!m_editor) {
        std::unique_ptr<editor::CodeService> service = m_editorSupport.makeService();
        if (!service) {
            return;
        }
        m_editorFolder = folder;
        m_editorFiles = files;
        m_editor = new FrmEditor(folder, files, *service);
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        service.release()->setParent(m_editor); // lives as long as the window that uses it
        if (m_editorSupport.questionTexts) {
            const QStringList texts = m_editorSupport.questionTexts();
            for (qsizetype i = 0; i < all.size() && i < texts.size(); ++i) {
                if (!all.at(i).isEmpty()) {
                    m_editor->setQuestionText(all.at(i), texts.at(i));
                }
            }
        }
    }
    if (!m_editor->showFile(fileName)) {
        return;
    }
    bringForward(m_editor);
    if (line > 0) {
        m_editor->jumpTo(fileName, line, 1);
    }
    m_editor->focusCode();
}

FrmEditor *ExamDesk::editor() const
{
    return m_editor;
}

QStringList ExamDesk::saveEditorWork()
{
    return m_editor ? m_editor->saveAllQuietly() : QStringList();
}

bool ExamDesk::checkBeforeHandIn()
{
    const QStringList unsaved = m_editor ? m_editor->unsavedFiles() : QStringList();
    QList<editor::HandInWarning> warnings;
    {
        // Compiling the three programs takes a moment.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        warnings = m_editorSupport.handInWarnings(unsaved);
        QApplication::restoreOverrideCursor();
    }
    if (warnings.isEmpty()) {
        return true;
    }
    // Over the window the candidate works in: the editor when it is open, so that the main window is not pulled
    // over it.
    const bool editing = m_editor && m_editor->isVisible();
    QWidget *over =
        editing ? static_cast<QWidget *>(m_editor.data()) : (m_main && m_main->isVisible() ? m_main.data() : nullptr);
    FrmHandInCheck check(warnings, over);
    m_check = &check;
    const bool goOn = check.exec() == QDialog::Accepted;
    m_check = nullptr;
    if (goOn || m_bar.isNull() || m_bar->handingIn()) {
        return goOn;
    }
    // Back to the files: the editor at the warning chosen (or the first one with a place), when it is open or
    // the candidate asked for that warning.
    if (const std::optional<editor::HandInWarning> at = check.goBackTo(); at && (editing || check.warningChosen())) {
        openEditorAt(at->fileName, at->line);
    } else if (editing) {
        bringForward(m_editor);
        m_editor->focusCode();
    }
    return false;
}

bool ExamDesk::closeEditorForHandIn(bool timeUp)
{
    if (!m_editor) {
        return true;
    }
    if (!timeUp) {
        // The candidate's own hand-in waits for every change to be on disk.
        const QStringList failed = m_editor->saveAll();
        if (!failed.isEmpty()) {
            platform::dialogs().message(
                QStringLiteral("以下文件未能保存，暂不交卷：\n") + failed.join(QLatin1Char('\n')) +
                    QStringLiteral("\n请在代码编辑窗口中处理后再交卷。"),
                QStringLiteral("信息提示"), platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Exclamation);
            bringForward(m_editor);
            m_editor->focusCode();
            return false;
        }
    } else if (const QStringList failed = m_editor->saveAllQuietly(); !failed.isEmpty()) {
        platform::dialogs().message(QStringLiteral("以下文件未能保存：\n") + failed.join(QLatin1Char('\n')),
                                    QStringLiteral("信息提示"), platform::Dialogs::Buttons::Ok,
                                    platform::Dialogs::Icon::Exclamation);
    }
    m_editor->closeQuietly();
    return true;
}

} // namespace zelt::desk::ui
