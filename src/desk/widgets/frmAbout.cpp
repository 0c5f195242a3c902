/*
 * Builds the About dialog in code: the application icon, the title with the build version, the
 * rights notice, a grid of site name, home page, forum and feedback address, and an OK button that
 * closes it. The home page and forum labels act as links through the dialog's own event filter,
 * which colours them on hover and opens their address on a left click released inside the label.
 * Moves over the dialog's background put both links back to the link colour.
 */
#include "desk/widgets/frmAbout.h"

#include "BuildInfo.h"

#include "desk/Site.h"
#include "desk/widgets/DeskLook.h"
#include "platform/widgets/Twips.h"
#include "startup/FixedPaths.h"

#include "desk/widgets/SvgPicture.h"
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zelt::desk::ui
{

namespace
{
// Creates a label with the given object name, owned by parent; the caller still adds it to a
// layout.
QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A sunken horizontal rule; both rules in the dialog share the object name Line1.
QFrame *line(QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setObjectName(QStringLiteral("Line1"));
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}
} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    ensureDeskResources();
    setObjectName(QStringLiteral("frmAbout"));
    // A tool window stays out of the task bar; it still keeps the program running while it is open.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, true);
    // Closing, cmdOK_Click included, deletes the dialog, so a pointer to it held elsewhere is not
    // valid after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(deskFont(9));
    // Needed for mouseMoveEvent to arrive with no button held, which is how the links return to
    // the link colour.
    setMouseTracking(true);

    auto *icon = new SvgPicture(QStringLiteral(":/login/zelt-icon.svg"), this); // the application icon
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setFixedSize(platform::ui::twips(720), platform::ui::twips(720));
    picIcon = icon;

    lblTitle =
        label("lblTitle", startup::fixed::appTitle() + QStringLiteral("  版本 ") + QStringLiteral(ZELT_VERSION), this);
    lblTitle->setFont(deskFont(12, true));
    Label1 = label("Label1", site::rightsNotice(), this);
    Label1->setWordWrap(true);
    Label7 = label("Label7", site::name(), this);
    Label7->setFont(deskFont(9, true));
    Label6 = label("Label6", site::homePage(), this);
    Label5 = label("Label5", QStringLiteral("官方论坛："), this);
    Label4 = label("Label4", site::forumPage(), this);
    Label3 = label("Label3", QStringLiteral("意见反馈："), this);
    Label2 = label("Label2", site::feedbackMail(), this);
    // The feedback address can be selected for copying but opens nothing.
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Only the home page and forum labels become links: mouse tracking lets their moves reach the
    // filter with no button held, and the filter installed here routes their enter, move, leave
    // and release events through eventFilter.
    for (QLabel *link : {Label6, Label4}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        link->installEventFilter(this);
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        colour(link, linkColor());
    }

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(platform::ui::twips(1200));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(platform::ui::twips(300), platform::ui::twips(300), platform::ui::twips(300),
                             platform::ui::twips(240));
    page->setSpacing(platform::ui::twips(150));
    auto *head = new QHBoxLayout();
    head->setSpacing(platform::ui::twips(240));
    head->addWidget(picIcon, 0, Qt::AlignTop);
    auto *headText = new QVBoxLayout();
    headText->addWidget(lblTitle);
    headText->addWidget(Label1);
    head->addLayout(headText, 1);
    page->addLayout(head);
    page->addWidget(line(this));
    auto *links = new QGridLayout();
    links->setHorizontalSpacing(platform::ui::twips(120));
    links->addWidget(Label7, 0, 0);
    links->addWidget(Label6, 0, 1);
    links->addWidget(Label5, 1, 0);
    links->addWidget(Label4, 1, 1);
    links->addWidget(Label3, 2, 0);
    links->addWidget(Label2, 2, 1);
    links->setColumnStretch(1, 1);
    page->addLayout(links);
    page->addWidget(line(this));
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    page->addLayout(buttons);

    setFixedWidth(platform::ui::twips(6600));
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load
    setWindowTitle(QStringLiteral("关于 ") + startup::fixed::appTitle());
}

// Recolours the text through the WindowText role of the label's own palette; its other colours
// stay as they were.
void frmAbout::colour(QLabel *label, const QColor &c)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

void frmAbout::Label6_Click()
{
    QDesktopServices::openUrl(QUrl(site::homePage()));
}

void frmAbout::Label4_Click()
{
    QDesktopServices::openUrl(QUrl(site::forumPage()));
}

void frmAbout::cmdOK_Click()
{
    close();
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // qobject_cast gives null for anything that is not a label, which matches neither link and
    // falls through to the base filter.
    auto *link = qobject_cast<QLabel *>(watched);
    if (link == Label6 || link == Label4) {
        switch (event->type()) {
        case QEvent::Enter:
            colour(link, hoverColor());
            break;
        case QEvent::MouseMove:
            // Taken here: passed on, the move would reach the window's background and turn the link blue.
            colour(link, hoverColor());
            return true;
        case QEvent::Leave:
            colour(link, linkColor());
            break;
        case QEvent::MouseButtonRelease:
            // A release counts as a click only for the left button and only inside the label, so
            // pressing on a link and dragging off it opens nothing.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                link->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
                link == Label6 ? Label6_Click() : Label4_Click();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Any move over the dialog's own area resets both links; the links' own moves are taken by the
// filter, so a hovered link stays magenta.
void frmAbout::mouseMoveEvent(QMouseEvent *event)
{
    colour(Label6, linkColor());
    colour(Label4, linkColor());
    QDialog::mouseMoveEvent(event);
}

} // namespace zelt::desk::ui
