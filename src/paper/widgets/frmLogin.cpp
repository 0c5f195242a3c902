/*
 * Implements the login window on top of a picture form. The constructor places every widget at its
 * designer position, then Form_Load applies the view: it fills in the remembered ticket number and
 * name, shows or hides the keyword rows, and moves the buttons and links to fit. OK and Cancel
 * pass the typed text to the injected service and act on its outcome. The three link buttons only
 * forward their clicks as signals.
 */
#include "paper/widgets/frmLogin.h"

#include "platform/Dialogs.h"
#include "platform/widgets/PictureButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zelt::paper::ui
{

namespace
{

QLineEdit *textBox(QWidget *parent, const char *name, const QString &text, const QRect &where)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(where);
    return box;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &where)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(where);
    return l;
}

// A small text button in the accent colour, for the ways beside the login (history, notebook, practice).
QPushButton *linkButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(true); // Enter on it opens its window rather than logging in
    b->setStyleSheet(QStringLiteral("QPushButton { color: #1d6fa5; border: none; padding: 0px; text-align: left;"
                                    " font-size: 13px; }"
                                    "QPushButton:hover, QPushButton:focus { text-decoration: underline; }"));
    b->resize(84, 20);
    return b;
}

// Every notice is shown with the shared login caption and a single OK button; its text and icon
// come from the notice itself.
void showNotice(const LoginNotice &notice)
{
    platform::dialogs().message(notice.text, loginNoticeCaption(), platform::Dialogs::Buttons::Ok, notice.icon);
}

} // namespace

frmLogin::frmLogin(const LoginView &view, Service service, QWidget *parent)
    : platform::ui::PictureForm(QStringLiteral(":/login/login.svg"), QSize(460, 440), parent),
      m_service(std::move(service))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("考生登录"));
    // With this attribute, close() also schedules the window's deletion, so each opening builds a
    // new window.
    setAttribute(Qt::WA_DeleteOnClose);

    // The captions beside the first three boxes are part of the picture.
    txtTestNumber = textBox(this, "txtTestNumber", QStringLiteral("240199990001"), QRect(140, 96, 272, 32));
    txtTestName = textBox(this, "txtTestName", QStringLiteral("ZELT学员"), QRect(140, 144, 272, 32));
    txtIDNumber = textBox(this, "txtIDNumber", QStringLiteral("000000000000000001"), QRect(140, 192, 272, 32));

    cmdOK =
        new platform::ui::PictureButton(QStringLiteral(":/login/button-primary.svg"), QStringLiteral("确 定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setCaptionColor(Qt::white);
    cmdOK->resize(128, 40);
    cmdCancel =
        new platform::ui::PictureButton(QStringLiteral(":/login/button-secondary.svg"), QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->resize(128, 40);
    // This lets the form map its key buttons, presumably Enter to OK and Esc to Cancel, though
    // that mapping lives in PictureForm.
    setKeyButtons(cmdOK, cmdCancel);

    Label1 = label(this, "Label1", QStringLiteral("密码"), QRect(48, 240, 80, 32));
    // The caption font starts from the label's own font, so only its pixel size changes.
    QFont captionFont = Label1->font();
    captionFont.setPixelSize(15); // the size of the captions in the picture above it
    Label1->setFont(captionFont);
    txtPassword = textBox(this, "txtPassword", QString(), QRect(140, 240, 272, 32));
    Label2 = label(this, "Label2", QStringLiteral("输入“") + startup::newDrawKeyword() + QStringLiteral("”重新抽题"),
                   QRect(140, 278, 300, 22));
    Label3 = label(this, "Label3",
                   QStringLiteral("输入“") + startup::resumeKeyword() + QStringLiteral("”使用上次考题及考试剩余时间"),
                   QRect(140, 300, 300, 22));
    // Both keyword hints share one muted text colour.
    for (QLabel *hint : {Label2, Label3}) {
        QPalette p = hint->palette();
        p.setColor(QPalette::WindowText, QColor(0x52, 0x60, 0x6d));
        hint->setPalette(p);
    }

    // The text stays empty until Form_Load fills it; it is shown only when there is a note.
    LabUnsaved = label(this, "LabUnsaved", QString(), QRect(48, 326, 392, 20));
    {
        QPalette warn = LabUnsaved->palette();
        warn.setColor(QPalette::WindowText, QColor(0xb3, 0x26, 0x1e));
        LabUnsaved->setPalette(warn);
    }

    // The label is right-aligned in the corner and drawn in white against the picture.
    LabVersion = label(this, "LabVersion", QString(), QRect(330, 24, 100, 24));
    LabVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette p = LabVersion->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    LabVersion->setPalette(p);

    // Left of the two buttons, where the captions of the boxes stand above.
    cmdHistory = linkButton(this, "cmdHistory", QStringLiteral("成绩记录"));
    cmdNotebook = linkButton(this, "cmdNotebook", QStringLiteral("错题本"));
    cmdPractice = linkButton(this, "cmdPractice", QStringLiteral("专项练习"));

    connect(cmdOK, &QAbstractButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QAbstractButton::clicked, this, &frmLogin::cmdCancel_Click);
    // The link buttons are wired signal to signal, so the window itself takes no action and stays
    // open.
    connect(cmdHistory, &QAbstractButton::clicked, this, &frmLogin::historyRequested);
    connect(cmdNotebook, &QAbstractButton::clicked, this, &frmLogin::notebookRequested);
    connect(cmdPractice, &QAbstractButton::clicked, this, &frmLogin::practiceRequested);

    // The tab chain runs through the boxes, then the two buttons, then the three links.
    setTabOrder(txtTestNumber, txtTestName);
    setTabOrder(txtTestName, txtIDNumber);
    setTabOrder(txtIDNumber, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHistory);
    setTabOrder(cmdHistory, cmdNotebook);
    setTabOrder(cmdNotebook, cmdPractice);

    // This must run after every widget exists, because it dereferences them and moves the buttons
    // that were created without a position.
    Form_Load(view);

    txtTestNumber->setFocus();
    // Selecting all the text makes the first keystroke replace the ticket number shown.
    txtTestNumber->selectAll();
}

void frmLogin::Form_Load(const LoginView &view)
{
    // Without a remembered login, the designer's sample ticket number and name stay in place.
    if (view.remembered) {
        txtTestNumber->setText(view.remembered->ticketNumber);
        txtTestName->setText(view.remembered->name);
    }
    LabVersion->setText(view.versionText);
    LabVersion->setVisible(view.showVersion);
    // The password box doubles as the keyword box, so it is hidden together with its caption and
    // both hints.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, txtPassword, Label2, Label3}) {
        w->setVisible(view.showKeyword);
    }
    LabUnsaved->setText(view.unsavedNote);
    LabUnsaved->setVisible(!view.unsavedNote.isEmpty());
    // The buttons follow the boxes that are shown; the window ends below them.
    int buttonsTop = 248;
    // The buttons sit at 248 with the keyword rows hidden, at 340 below the hints, and at 360 when
    // the unsaved note (y 326 to 346) also shows.
    if (view.showKeyword) {
        buttonsTop = view.unsavedNote.isEmpty() ? 340 : 360;
    }
    cmdOK->move(140, buttonsTop);
    cmdCancel->move(284, buttonsTop);
    // The three links stand one under the other, centred on the row of the two buttons.
    const QList<QPushButton *> links{cmdHistory, cmdNotebook, cmdPractice};
    // Three 20-pixel links are centred on the 40-pixel buttons: the offset is (40 - 60) / 2 = -10,
    // so with buttons at 340 the links stand at 330, 350 and 370.
    int linkTop = buttonsTop + (cmdOK->height() - int(links.size()) * cmdHistory->height()) / 2;
    for (QPushButton *link : links) {
        link->move(48, linkTop);
        linkTop += link->height();
    }
    // The width is kept and the height ends 32 pixels below the buttons; buttons at 340 give 340 +
    // 40 + 32 = 412.
    setFixedSize(width(), buttonsTop + cmdOK->height() + 32);
}

void frmLogin::cmdOK_Click()
{
    // Without a bound service, OK does nothing.
    if (!m_service.ok) {
        return;
    }
    const LoginOutcome out = m_service.ok(txtTestNumber->text(), txtTestName->text(), txtPassword->text());
    // The notice is shown before the outcome is handled, whatever the outcome's kind.
    if (out.notice) {
        showNotice(*out.notice);
    }
    switch (out.kind) {
    case LoginOutcome::Opened:
        // The signal goes out before close(), and the deferred deletion keeps the window valid
        // until this slot returns.
        Q_EMIT loggedIn();
        close();
        break;
    // Here the window stays open for another try; any notice has already told the user why.
    case LoginOutcome::WrongKeyword:
    case LoginOutcome::NothingToResume:
        break;
    case LoginOutcome::Failed:
        showCmdOKErr(QStringLiteral("frmLogin"), out.description);
        break;
    }
}

// The window closes first, then the service's cancel runs, and any notice it returns is shown
// before cancelled() is emitted.
void frmLogin::cmdCancel_Click()
{
    close();
    if (m_service.cancel) {
        if (const LoginCancelResult left = m_service.cancel(); left.notice) {
            showNotice(*left.notice);
        }
    }
    Q_EMIT cancelled();
}

} // namespace zelt::paper::ui
