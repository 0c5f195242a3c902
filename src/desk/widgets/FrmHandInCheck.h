#pragma once

#include "desk/HandInWarning.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace zelt::desk::ui
{

/// The warnings of the check before the hand-in, with the choice to go back and change the files ("返回修改",
/// rejected) or to hand in all the same ("继续交卷", accepted). A double-click on a warning goes back to change the
/// files at that warning.
class FrmHandInCheck : public QDialog
{
    Q_OBJECT

  public:
    explicit FrmHandInCheck(const QList<editor::HandInWarning> &warnings, QWidget *parent = nullptr);

    /// The warning the candidate goes back to: the one double-clicked, else the first one with a file.
    std::optional<editor::HandInWarning> goBackTo() const;
    /// True when the candidate went back by a double-click on a warning.
    bool warningChosen() const { return m_chosen >= 0; }

    QLabel *labTitle = nullptr;
    QListWidget *lstWarnings = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdGoOn = nullptr;

  private:
    QList<editor::HandInWarning> m_warnings;
    int m_chosen = -1;
};

/// True when the hand-in may go on: no warnings, or the candidate chose "继续交卷". Shows the window modally when
/// there are warnings.
bool confirmHandIn(const QStringList &warnings, QWidget *parent = nullptr);

} // namespace zelt::desk::ui
