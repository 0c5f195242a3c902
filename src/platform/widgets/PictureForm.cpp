#include "platform/widgets/PictureForm.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace zelt::ui
{

namespace
{
constexpr Qt::WindowFlags kFixedFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

PictureForm::PictureForm(const QString &picture, const QSize &size, QWidget *parent)
    : QWidget(parent, kFixedFrame), m_picture(picture)
{
    setFixedSize(size);
}

void PictureForm::setCloseBox(bool on)
{
    const bool visible = isVisible();
    setWindowFlags(on ? kFixedFrame | Qt::WindowCloseButtonHint : kFixedFrame);
    if (visible) {
        show(); // changing the flags hides the window
    }
}

bool PictureForm::hasCloseBox() const
{
    return windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

void PictureForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_picture.render(&p, QRectF(rect()));
}

void PictureForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed) {
        return;
    }
    m_placed = true;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace zelt::ui
