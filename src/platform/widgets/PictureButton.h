#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QSvgRenderer>

namespace zelt::platform::ui
{

/// A flat button drawn from an SVG picture, with its caption drawn on top as text in the interface font.
/// The picture holds one group per state, with the ids "normal", "hover", "pressed" and (optionally)
/// "disabled"; a missing state falls back to "normal". Keyboard focus is shown as a ring in the accent colour;
/// Space presses the button as any other.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
  public:
    enum class State { Normal, Hover, Pressed, Disabled };

    /// picture: a resource or file path of the SVG; caption: the text drawn on it (also the button's text()).
    explicit PictureButton(const QString &picture, const QString &caption = QString(), QWidget *parent = nullptr);

    /// Colour of the caption while the button is enabled (the palette's button text by default).
    void setCaptionColor(const QColor &color);
    QColor captionColor() const { return m_captionColor; }

    /// The state the button is drawn in now.
    State visualState() const;

    /// True when the picture was loaded and holds at least the "normal" group.
    bool hasPicture() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QSvgRenderer m_renderer;
    QColor m_captionColor;
};

} // namespace zelt::platform::ui
