#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelt::online::ui
{

/// The waiting window that goes with the download component: a message line, a progress bar and one of two
/// pictures; ShowTag() sets its look for the window that opened it.
class FrmWaiting : public QDialog
{
    Q_OBJECT

  public:
    explicit FrmWaiting(QWidget *parent = nullptr);

    /// Names the window that opened this one ("frmSuspend", "frmLogin", ...) and sets the look for it.
    void ShowTag(const QString &tag);
    /// The tag last given to ShowTag().
    QString tag() const { return m_tag; }

  private:
    QLabel *Text1;
    QProgressBar *WaitBar;
    QPushButton *cmdExit;
    QLabel *Image1;
    QLabel *Image2;
    QString m_tag;
};

} // namespace zelt::online::ui
