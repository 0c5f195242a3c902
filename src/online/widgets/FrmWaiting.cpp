/*
 * Builds the waiting dialog at a fixed size in twips, with a message label, a busy progress bar, a
 * cancel button and two pictures. ShowTag then switches these parts on and off and sets the height
 * from the WaitingLook that the tag yields. Every part is created up front, so ShowTag only
 * changes visibility and height and never creates or removes widgets.
 */
#include "online/widgets/FrmWaiting.h"

#include "online/Waiting.h"
#include "platform/widgets/Look.h"
#include "platform/widgets/Twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace zelt::online::ui
{

namespace
{

QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap which)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    platform::ui::place(l, 360, 360, 480, 480);
    // The pixmap is made after placing, so it takes the label's final size.
    l->setPixmap(parent->style()->standardIcon(which).pixmap(l->size()));
    return l;
}

} // namespace

FrmWaiting::FrmWaiting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmWaiting"));
    setWindowTitle(QStringLiteral("信息提示"));
    setFixedSize(platform::ui::twips(6270), platform::ui::twips(1530));

    Text1 = new QLabel(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(platform::ui::simSun(12));
    Text1->setWordWrap(true);
    platform::ui::place(Text1, 1200, 360, 4695, 615);

    WaitBar = new QProgressBar(this);
    WaitBar->setObjectName(QStringLiteral("WaitBar"));
    WaitBar->setRange(0, 0); // busy: the length of a transfer is not known beforehand
    WaitBar->setTextVisible(false);
    platform::ui::place(WaitBar, 360, 1080, 5535, 255);

    cmdExit = new QPushButton(QStringLiteral("取  消"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    platform::ui::place(cmdExit, 2520, 1560, 1215, 375);

    Image1 = picture(this, "Image1", QStyle::SP_MessageBoxInformation);
    // Both pictures sit in the same place; the looks from WaitingLookFor show one of them at a
    // time.
    Image2 = picture(this, "Image2", QStyle::SP_BrowserReload);
}

void FrmWaiting::ShowTag(const QString &tag)
{
    m_tag = tag;
    const online::WaitingLook look = online::WaitingLookFor(tag);
    // A look without a height keeps the height an earlier tag set; it does not go back to the
    // constructor's 1530 twips.
    if (look.heightTwips) {
        setFixedHeight(platform::ui::twips(*look.heightTwips));
    }
    Image1->setVisible(look.image1);
    Image2->setVisible(look.image2);
    cmdExit->setVisible(look.cmdExit);
    WaitBar->setVisible(look.waitBar);
}

} // namespace zelt::online::ui
