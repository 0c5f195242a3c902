#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace zelt::ui
{

/// The warnings of the check before the hand-in, with the choice to go back and change the files ("返回修改",
/// rejected) or to hand in all the same ("继续交卷", accepted).
class FrmHandInCheck : public QDialog
{
    Q_OBJECT

  public:
    explicit FrmHandInCheck(const QStringList &warnings, QWidget *parent = nullptr);

    QLabel *labTitle = nullptr;
    QListWidget *lstWarnings = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdGoOn = nullptr;
};

/// True when the hand-in may go on: no warnings, or the candidate chose "继续交卷". Shows the window modally when
/// there are warnings.
bool confirmHandIn(const QStringList &warnings, QWidget *parent = nullptr);

} // namespace zelt::ui
