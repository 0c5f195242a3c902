#include "online/widgets/CtlDwControl.h"

#include "review/widgets/ReadingPane.h"

#include <QStyle>
#include <QToolButton>

namespace zelt::ui
{

CtlDwControl::CtlDwControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CtlDw"));
    Command1 = new QToolButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    Command1->setGeometry(0, 0, fromTwips(495), fromTwips(495));
    Command1->setIconSize(Command1->size() * 3 / 4);
    setFixedSize(Command1->width() + fromTwips(60), Command1->height() + fromTwips(60));
}

} // namespace zelt::ui
