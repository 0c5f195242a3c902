#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zelt::desk::ui
{

/// Product title, rights notice and the exam web site's links, which open in the desktop's browser. A link turns
/// magenta while the mouse is over it and blue again when the mouse moves on.
class frmAbout : public QDialog
{
    Q_OBJECT

  public:
    explicit frmAbout(QWidget *parent = nullptr);

    static QColor linkColor() { return QColor(0, 0, 255); }
    static QColor hoverColor() { return QColor(255, 0, 255); }

    QWidget *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *cmdOK = nullptr;

  public Q_SLOTS:
    void Label6_Click();
    void Label4_Click();
    void cmdOK_Click();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

  private:
    static void colour(QLabel *label, const QColor &c);
};

} // namespace zelt::desk::ui
