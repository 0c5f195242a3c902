#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QSvgRenderer>
#include <QWidget>

namespace zelt::platform::ui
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
    /// Makes the window answer like a dialog: Enter clicks ok, Esc clicks cancel, wherever the focus is (text boxes
    /// pass both keys on), and a close from outside (the window manager's close command) clicks cancel instead.
    void setKeyButtons(QAbstractButton *ok, QAbstractButton *cancel);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    QSvgRenderer m_picture;
    bool m_placed = false;
    QPointer<QAbstractButton> m_ok;
    QPointer<QAbstractButton> m_cancel;
};

} // namespace zelt::platform::ui
