/*
 * Builds the control's face: a 495-twip square button with a down-arrow icon at three quarters of
 * its size, and a fixed control size 60 twips larger each way, so the control hugs the button.
 */
#include "online/widgets/CtlDwControl.h"

#include "platform/widgets/Twips.h"

#include <QStyle>
#include <QToolButton>

namespace zelt::online::ui
{

CtlDwControl::CtlDwControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CtlDw"));
    Command1 = new QToolButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    Command1->setGeometry(0, 0, platform::ui::twips(495), platform::ui::twips(495));
    Command1->setIconSize(Command1->size() * 3 / 4);
    setFixedSize(Command1->width() + platform::ui::twips(60), Command1->height() + platform::ui::twips(60));
}

} // namespace zelt::online::ui
