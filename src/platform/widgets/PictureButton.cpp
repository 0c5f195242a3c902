/*
 * Draws a flat button from one SVG whose groups stand for its states, with the caption painted as
 * text on top. visualState() picks a state from the enabled, down, checked and hover flags,
 * stateId() turns it into a group id, and paintEvent() draws that group where it lies in the
 * picture scaled to the button. enterEvent() and leaveEvent() repaint so the hover group shows at
 * once.
 */
#include "platform/widgets/PictureButton.h"

#include "platform/widgets/Look.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace zelt::platform::ui
{

namespace
{
QString stateId(PictureButton::State s)
{
    switch (s) {
    case PictureButton::State::Normal:
        break;
    case PictureButton::State::Hover:
        return QStringLiteral("hover");
    case PictureButton::State::Pressed:
        return QStringLiteral("pressed");
    case PictureButton::State::Disabled:
        return QStringLiteral("disabled");
    }
    // Normal breaks out of the switch to here, as does any value outside the enum.
    return QStringLiteral("normal");
}
} // namespace

PictureButton::PictureButton(const QString &picture, const QString &caption, QWidget *parent)
    : QAbstractButton(parent), m_renderer(picture)
{
    setText(caption);
    setAccessibleName(caption);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Read from the palette once; a later palette change leaves the caption colour as it is until
    // setCaptionColor().
    m_captionColor = palette().color(QPalette::ButtonText);
}

void PictureButton::setCaptionColor(const QColor &color)
{
    m_captionColor = color;
    update();
}

PictureButton::State PictureButton::visualState() const
{
    // The order sets priority: a disabled button never shows pressed, and a checked one shows
    // pressed even without the mouse.
    if (!isEnabled()) {
        return State::Disabled;
    }
    if (isDown() || isChecked()) {
        return State::Pressed;
    }
    if (underMouse()) {
        return State::Hover;
    }
    return State::Normal;
}

bool PictureButton::hasPicture() const
{
    return m_renderer.isValid() && m_renderer.elementExists(QStringLiteral("normal"));
}

QSize PictureButton::sizeHint() const
{
    // An empty caption is measured as a two-character placeholder so captionless buttons get the
    // usual size; e.g. a caption 50×20 pixels gives max(90, 96)=96 by max(36, 36)=36.
    const QString caption = text().isEmpty() ? QStringLiteral("确定") : text();
    const QSize need = fontMetrics().size(Qt::TextSingleLine, caption);
    return {std::max(need.width() + 40, 96), std::max(need.height() + 16, 36)};
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QString id = stateId(visualState());
    if (!m_renderer.elementExists(id)) {
        id = QStringLiteral("normal");
    }
    if (m_renderer.isValid()) {
        // The group is drawn where it lies in the picture, the picture stretched over the whole button.
        const QRectF view = m_renderer.viewBoxF();
        const QRectF b = m_renderer.boundsOnElement(id);
        if (view.width() > 0 && view.height() > 0 && !b.isEmpty()) {
            // E.g. a viewBox 0,0,100×40 on a 200×80 button gives sx=sy=2, so a group at
            // (10,5,80,30) is drawn at (20,10,160,60).
            const qreal sx = area.width() / view.width();
            const qreal sy = area.height() / view.height();
            m_renderer.render(
                &p, id, QRectF((b.x() - view.x()) * sx, (b.y() - view.y()) * sy, b.width() * sx, b.height() * sy));
        }
    }
    if (!text().isEmpty()) {
        p.setPen(isEnabled() ? m_captionColor : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.setFont(font());
        p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        QColor ring = accentColor();
        ring.setAlpha(150);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen stays inside the widget.
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 7, 7);
    }
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void PictureButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

// The keypad modifier is masked off so the keypad's Enter counts too; Enter with Shift, Ctrl or
// Alt goes to the base class.
void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // As on a dialog of the desktop: Enter presses the button that has the focus, not the window's default.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace zelt::platform::ui
