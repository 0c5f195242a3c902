/*
 * Builds the time warning dialog: a fixed-size, always-on-top, application-modal box with a
 * picture, a one-line message and one button, deleted when it closes. The dialog widens to fit the
 * message in the desk font, and the button is placed from that final width. Escape is swallowed,
 * so the button is the only way to close it.
 */
#include "desk/widgets/FrmAlert.h"
#include "platform/widgets/Placement.h"

#include <algorithm>

#include "desk/Site.h"
#include "desk/widgets/DeskLook.h"
#include "platform/widgets/Twips.h"

#include "desk/widgets/SvgPicture.h"
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace zelt::desk::ui
{

FrmAlert::FrmAlert(QWidget *parent) : QDialog(parent)
{
    ensureDeskResources();
    setObjectName(QStringLiteral("FrmAlert"));
    setWindowTitle(site::caption(QStringLiteral("信息提示")));
    // A caption without a close box: the button is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    // Shown without being activated, so it does not take the focus from the window the candidate
    // is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing it never counts as the last window closing, so the program does not quit with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(platform::ui::twips(6270), platform::ui::twips(1530));
    setFont(deskFont(9));

    auto *picture = new SvgPicture(QStringLiteral(":/desk/alert.svg"), this);
    picture->setObjectName(QStringLiteral("Image2"));
    picture->setGeometry(platform::ui::twips(240), platform::ui::twips(240), platform::ui::twips(720),
                         platform::ui::twips(720));
    Image2 = picture;

    Text1 = new QLabel(QStringLiteral("系统还剩余5分钟，请考生注意存盘以免影响考试成绩！"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(deskFont(12));
    // One line: the sentence is not broken inside a word.
    const int textWidth = Text1->fontMetrics().horizontalAdvance(Text1->text()) + 8;
    // At least 4950 twips wide, and wider when the measured sentence plus 8 pixels of slack needs
    // it.
    Text1->setGeometry(platform::ui::twips(1140), platform::ui::twips(150),
                       std::max(platform::ui::twips(4950), textWidth), platform::ui::twips(840));
    // The dialog widens so the label ends 180 twips before its right edge; it never shrinks below
    // the size set above.
    setFixedSize(std::max(width(), Text1->geometry().right() + platform::ui::twips(180)), height());

    cmdExit = new QPushButton(QStringLiteral("确  定"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setDefault(true);
    // Placed from the final width, so the button stays 1530 twips in from the right edge however
    // far the dialog widened.
    cmdExit->setGeometry(width() - platform::ui::twips(1530), platform::ui::twips(1050), platform::ui::twips(1320),
                         platform::ui::twips(390));
    connect(cmdExit, &QPushButton::clicked, this, &FrmAlert::cmdExit_Click);

    platform::ui::placeWindow(this);
}

void FrmAlert::cmdExit_Click()
{
    close();
}

void FrmAlert::keyPressEvent(QKeyEvent *event)
{
    // Escape does not dismiss the warning; Enter presses its button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zelt::desk::ui
