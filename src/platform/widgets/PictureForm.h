#pragma once

#include <QSvgRenderer>
#include <QWidget>

namespace zelt::ui
{

/// A window of fixed size whose whole area is one SVG picture, with controls placed over it at the picture's
/// coordinates (one picture unit is one pixel at 100%; high-DPI scaling enlarges both alike). It opens centred on
/// the screen with a title bar but without close, minimise or maximise box.
class PictureForm : public QWidget
{
    Q_OBJECT
  public:
    PictureForm(const QString &picture, const QSize &size, QWidget *parent = nullptr);

    /// Gives the window a close box (true) or takes it away again.
    void setCloseBox(bool on);
    bool hasCloseBox() const;

    /// True when the picture was loaded.
    bool hasPicture() const { return m_picture.isValid(); }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    QSvgRenderer m_picture;
    bool m_placed = false;
};

} // namespace zelt::ui
