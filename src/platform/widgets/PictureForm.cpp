/*
 * A fixed-size window that paints one SVG across its width and centres itself on its screen the
 * first time it is shown. setKeyButtons() stores the buttons that keyPressEvent() and closeEvent()
 * click; as QPointers they turn null when those buttons are deleted, and the keys then go to
 * QWidget.
 */
#include "platform/widgets/PictureForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace zelt::platform::ui
{

namespace
{
// Custom hints with only the title hint: a title bar without close, minimise or maximise box.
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
    // The picture keeps its proportions, drawn from the top at the window's width; a window taller than the
    // picture continues in the picture's bottom-left colour.
    const QSizeF natural = m_picture.defaultSize();
    if (natural.isEmpty()) {
        return;
    }
    // Height follows the picture's proportions: a 400×300 picture in a 600-wide window is 450
    // high. Below it the window is filled white, starting one pixel higher so no seam shows.
    const QRectF area(0, 0, width(), width() * natural.height() / natural.width());
    if (area.height() < height()) {
        p.fillRect(QRectF(0, area.height() - 1, width(), height() - area.height() + 1), Qt::white);
    }
    m_picture.render(&p, area);
}

void PictureForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed) {
        return;
    }
    // Set once, so a later show, such as after setCloseBox(), keeps the position the user gave the
    // window.
    m_placed = true;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void PictureForm::setKeyButtons(QAbstractButton *ok, QAbstractButton *cancel)
{
    m_ok = ok;
    m_cancel = cancel;
}

void PictureForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_cancel) {
        event->accept();
        m_cancel->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_ok) {
        event->accept();
        m_ok->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureForm::closeEvent(QCloseEvent *event)
{
    // Only a close from outside becomes cancel; close() called by the program is not spontaneous
    // and goes through.
    if (event->spontaneous() && m_cancel) {
        event->ignore();
        m_cancel->click();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace zelt::platform::ui
