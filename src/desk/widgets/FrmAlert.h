#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zelt::desk::ui
{

/// The five-minute warning: stays in front of every other window, the DOS box included, until its button is
/// pressed; modal for the program's own windows. Destroyed when closed.
class FrmAlert : public QDialog
{
    Q_OBJECT

  public:
    explicit FrmAlert(QWidget *parent = nullptr);

    QLabel *Text1 = nullptr;
    QWidget *Image2 = nullptr;
    QPushButton *cmdExit = nullptr;

  public Q_SLOTS:
    void cmdExit_Click();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zelt::desk::ui
