#include "desk/widgets/frmMain.h"
#include "platform/Paths.h"
#include "platform/widgets/Placement.h"
#include "platform/widgets/Program.h"

#include "desk/DosBoxLaunch.h"
#include "desk/PdosFolder.h"
#include "desk/Site.h"
#include "desk/widgets/DeskLook.h"
#include "paper/BankSettings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Twips.h"
#include "startup/Questions.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace zelt::desk::ui
{

namespace
{

QFrame *frame(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QPushButton *questionButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(platform::ui::twips(1800), platform::ui::twips(480));
    b->setAutoDefault(false);
    return b;
}

// The small button beside a question's button that opens its program in the code editor.
QPushButton *editButton(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("编辑"), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QStringLiteral("编辑代码"));
    b->setMinimumSize(platform::ui::twips(720), platform::ui::twips(480));
    b->setAutoDefault(false);
    return b;
}

// A DOS box window as large as reads well on this screen: the 8:5 shape of the DOS screen, at most four fifths
// of the screen's height and nine tenths of its width, in device pixels.
QSize dosBoxWindow(const QScreen *screen)
{
    if (!screen) {
        return QSize();
    }
    const QRect area = screen->availableGeometry();
    int height = area.height() * 4 / 5;
    int width = height * 8 / 5;
    if (width > area.width() * 9 / 10) {
        width = area.width() * 9 / 10;
        height = width * 5 / 8;
    }
    const QSize logical(width, height);
    return logical.isEmpty() ? QSize() : logical * screen->devicePixelRatio();
}

// False when the desktop is known to have no program for folders: without xdg-open nothing opens one, and under a
// bare window manager xdg-open still starts (so opening the folder seems to succeed) but finds nothing to open a
// folder with, which xdg-mime tells beforehand. Where xdg-mime is missing or does not answer, opening is left to try.
bool folderOpenerKnown()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        return false;
    }
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        return true;
    }
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    return query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 ||
           !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
}

// The text of question of paper; empty without a source.
QString questionText(const frmMain::PaperSource &paper, int question)
{
    return paper.questionText ? paper.questionText(question) : QString();
}

} // namespace

frmMain::frmMain(PaperSource paper, QWidget *parent) : QMainWindow(parent), m_paper(std::move(paper))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(deskFont(9, true));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(platform::ui::twips(10455), platform::ui::twips(6990));
    setCentralWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(platform::ui::twips(120), platform::ui::twips(120), platform::ui::twips(120),
                               platform::ui::twips(120));
    column->setSpacing(platform::ui::twips(90));

    FrameURL = frame("FrameURL", client);
    auto *folderRow = new QHBoxLayout(FrameURL);
    folderRow->setContentsMargins(platform::ui::twips(180), platform::ui::twips(90), platform::ui::twips(180),
                                  platform::ui::twips(90));
    Label1 = new QLabel(QStringLiteral("考生文件夹"), FrameURL);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(FrameURL);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setStyleSheet(QStringLiteral("color: %1;").arg(platform::ui::accentColor().name()));
    folderRow->addWidget(Label1);
    folderRow->addSpacing(platform::ui::twips(240));
    folderRow->addWidget(Label2);
    LabHostFolder = new QLabel(FrameURL);
    LabHostFolder->setObjectName(QStringLiteral("LabHostFolder"));
    LabHostFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabHostFolder->setFont(QFont(platform::ui::interfaceFontFamily(), 9));
    folderRow->addSpacing(platform::ui::twips(180));
    folderRow->addWidget(LabHostFolder, 1);
    column->addWidget(FrameURL);

    FrameItem = frame("FrameItem", client);
    auto *buttonRow = new QHBoxLayout(FrameItem);
    buttonRow->setContentsMargins(platform::ui::twips(180), platform::ui::twips(90), platform::ui::twips(180),
                                  platform::ui::twips(90));
    buttonRow->setSpacing(platform::ui::twips(360));
    const auto &q = startup::questions();
    CmdPblank = questionButton("CmdPblank", q[0].TypeName(), FrameItem);
    CmdPmodi = questionButton("CmdPmodi", q[1].TypeName(), FrameItem);
    CmdPdesi = questionButton("CmdPdesi", q[2].TypeName(), FrameItem);
    CmdEditBlank = editButton("CmdEditBlank", FrameItem);
    CmdEditModi = editButton("CmdEditModi", FrameItem);
    CmdEditDesi = editButton("CmdEditDesi", FrameItem);
    const std::pair<QPushButton *, QPushButton *> pairs[] = {
        {CmdPblank, CmdEditBlank}, {CmdPmodi, CmdEditModi}, {CmdPdesi, CmdEditDesi}};
    for (const auto &[question, edit] : pairs) {
        auto *pair = new QHBoxLayout();
        pair->setSpacing(platform::ui::twips(60));
        pair->addWidget(question);
        pair->addWidget(edit);
        buttonRow->addLayout(pair);
    }
    buttonRow->addStretch(1);
    column->addWidget(FrameItem);

    Frame1 = frame("Frame1", client);
    auto *notesBox = new QVBoxLayout(Frame1);
    notesBox->setContentsMargins(platform::ui::twips(90), platform::ui::twips(90), platform::ui::twips(90),
                                 platform::ui::twips(90));
    RichTxtNotes = new QTextEdit(Frame1);
    RichTxtNotes->setObjectName(QStringLiteral("RichTxtNotes"));
    RichTxtNotes->setAcceptRichText(false);
    // Monospace, so the example programs and outputs in the question texts keep their columns.
    RichTxtNotes->setFont(QFont(platform::ui::monospaceFontFamily(), 10));
    RichTxtNotes->setLineWrapMode(QTextEdit::WidgetWidth);
    // The question text is read, not edited; its selection stays visible while another window has the focus.
    RichTxtNotes->setReadOnly(true);
    QPalette notesPalette = RichTxtNotes->palette();
    notesPalette.setColor(QPalette::Inactive, QPalette::Highlight,
                          notesPalette.color(QPalette::Active, QPalette::Highlight));
    notesPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                          notesPalette.color(QPalette::Active, QPalette::HighlightedText));
    RichTxtNotes->setPalette(notesPalette);
    notesBox->addWidget(RichTxtNotes);
    column->addWidget(Frame1, 1);

    mnuTestItem = menuBar()->addMenu(QStringLiteral("考试项目(&T)"));
    mnuTestItem->setObjectName(QStringLiteral("mnuTestItem"));
    mnuStartKsFolder = mnuTestItem->addAction(QStringLiteral("进入考生文件夹"));
    mnuStartKsFolder->setObjectName(QStringLiteral("mnuStartKsFolder"));
    mnuOpenFolder = mnuTestItem->addAction(QStringLiteral("打开考生文件夹"));
    mnuOpenFolder->setObjectName(QStringLiteral("mnuOpenFolder"));
    mnuEditCode = mnuTestItem->addAction(QStringLiteral("编辑代码"));
    mnuEditCode->setObjectName(QStringLiteral("mnuEditCode"));
    mnuEditCode->setShortcut(QKeySequence(Qt::Key_F2));
    mnukong = mnuTestItem->addSeparator();
    mnukong->setObjectName(QStringLiteral("mnukong"));
    mnuSetPath = mnuTestItem->addAction(QStringLiteral("设置TC路径"));
    mnuSetPath->setObjectName(QStringLiteral("mnuSetPath"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuSysHelp = mnuHelp->addAction(QStringLiteral("系统帮助 ..."));
    mnuSysHelp->setObjectName(QStringLiteral("mnuSysHelp"));
    mnuCon = mnuHelp->addAction(QStringLiteral("考试大纲 ..."));
    mnuCon->setObjectName(QStringLiteral("mnuCon"));
    mnuBar = mnuHelp->addSeparator();
    mnuBar->setObjectName(QStringLiteral("mnuBar"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("关于"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("helpKey"));
    connect(f1, &QShortcut::activated, this, &frmMain::mnuSysHelp_Click);

    connect(CmdPblank, &QPushButton::clicked, this, &frmMain::CmdPblank_Click);
    connect(CmdPmodi, &QPushButton::clicked, this, &frmMain::CmdPmodi_Click);
    connect(CmdPdesi, &QPushButton::clicked, this, &frmMain::CmdPdesi_Click);
    connect(mnuStartKsFolder, &QAction::triggered, this, &frmMain::mnuStartKsFolder_Click);
    connect(mnuSetPath, &QAction::triggered, this, &frmMain::mnuSetPath_Click);
    connect(mnuOpenFolder, &QAction::triggered, this, &frmMain::mnuOpenFolder_Click);
    connect(mnuEditCode, &QAction::triggered, this, &frmMain::mnuEditCode_Click);
    connect(CmdEditBlank, &QPushButton::clicked, this, [this] { Q_EMIT editCodeRequested(0); });
    connect(CmdEditModi, &QPushButton::clicked, this, [this] { Q_EMIT editCodeRequested(1); });
    connect(CmdEditDesi, &QPushButton::clicked, this, [this] { Q_EMIT editCodeRequested(2); });
    connect(mnuSysHelp, &QAction::triggered, this, &frmMain::mnuSysHelp_Click);
    connect(mnuCon, &QAction::triggered, this, &frmMain::mnuCon_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Form_Load();

    adjustSize();
    platform::ui::placeWindow(this);
}

void frmMain::Form_Load()
{
    // The set drawn stands in the caption, so a candidate who drew at random knows which set this is.
    QString caption =
        QStringLiteral("ZELT全真模拟软件（二级C）") + QStringLiteral("（") + site::name() + QStringLiteral("）");
    if (const int set = m_paper.setNumber ? m_paper.setNumber() : 0; set >= 1 && set <= paper::bank::setCount) {
        caption += QStringLiteral(" - 第%1套").arg(set);
    }
    setWindowTitle(caption);
    Label2->setText(platform::fixed::examineeFolder());
    // The folder behind the Windows path, where a Linux user finds the files.
    LabHostFolder->setText(QDir::toNativeSeparators(platform::paths::hostPath(platform::fixed::examineeFolder())));
    RichTxtNotes->clear();
    RichTxtNotes->setPlainText(questionText(m_paper, 0));
    m_shownQuestion = 0;
    // The whole text selected (Ctrl+C copies the question), the caret at its start so the box shows the top of
    // the text; the selection is not painted, the text reads as plain text.
    QTextCursor all(RichTxtNotes->document());
    all.movePosition(QTextCursor::End);
    all.setPosition(0, QTextCursor::KeepAnchor);
    RichTxtNotes->setTextCursor(all);
    platform::ui::drawProgramSelectionPlain(RichTxtNotes);
}

void frmMain::showQuestion(int index)
{
    m_shownQuestion = index;
    RichTxtNotes->clear();
    RichTxtNotes->setPlainText(questionText(m_paper, index));
}

void frmMain::CmdPblank_Click()
{
    showQuestion(0);
}

void frmMain::CmdPmodi_Click()
{
    showQuestion(1);
}

void frmMain::CmdPdesi_Click()
{
    showQuestion(2);
}

void frmMain::mnuStartKsFolder_Click()
{
    if (!openDosBox(dosBoxWindow(screen()))) {
        platform::dialogs().message(QStringLiteral("无法打开DOS窗口：未找到DOSBox，也未找到终端程序。"),
                                    QStringLiteral("信息提示"), platform::Dialogs::Buttons::Ok,
                                    platform::Dialogs::Icon::Exclamation);
    }
}

void frmMain::mnuOpenFolder_Click()
{
    const QString folder = platform::paths::hostPath(platform::fixed::examineeFolder());
    if (!folderOpenerKnown() || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        platform::dialogs().message(
            QStringLiteral("无法打开文件管理器。考生文件夹在：\n") + QDir::toNativeSeparators(folder),
            QStringLiteral("信息提示"), platform::Dialogs::Buttons::Ok, platform::Dialogs::Icon::Information);
    }
}

void frmMain::mnuEditCode_Click()
{
    Q_EMIT editCodeRequested(m_shownQuestion);
}

void frmMain::mnuSetPath_Click()
{
    prepareDosFolderFromMenu(platform::dialogs());
}

void frmMain::mnuSysHelp_Click()
{
    Q_EMIT helpRequested();
}

void frmMain::mnuCon_Click()
{
    Q_EMIT syllabusRequested();
}

void frmMain::mnuAbout_Click()
{
    Q_EMIT aboutRequested();
}

void frmMain::unload()
{
    m_unloading = true;
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The hand-in's unload and the end of the session go through; only the user's own close is refused.
    if (m_unloading || platform::ui::sessionEnding()) {
        event->accept();
        return;
    }
    // The close box hides the desk; the exam goes on and the bar shows it again.
    event->ignore();
    hide();
    Q_EMIT hiddenByCloseBox();
}

} // namespace zelt::desk::ui
