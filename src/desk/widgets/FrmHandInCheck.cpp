/*
 * Shows the hand-in warnings in a modal dialog, and reports how the candidate left it and which
 * warning they went back to. The dialog accepts only through "继续交卷". It rejects through "返回修改",
 * through closing, and through a double-click on a warning, which also records that warning's row.
 * goBackTo then turns that row into a warning, or falls back to the first warning that names a
 * file. confirmHandIn wraps plain texts as warnings with no file and runs the dialog only when
 * there is at least one.
 */
#include "desk/widgets/FrmHandInCheck.h"

#include "desk/Site.h"
#include "desk/widgets/DeskLook.h"
#include "platform/widgets/Placement.h"
#include "platform/widgets/Twips.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelt::desk::ui
{

FrmHandInCheck::FrmHandInCheck(const QList<editor::HandInWarning> &warnings, QWidget *parent)
    : QDialog(parent), m_warnings(warnings)
{
    setObjectName(QStringLiteral("FrmHandInCheck"));
    setWindowTitle(site::caption(QStringLiteral("交卷前检查")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(deskFont(9));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(platform::ui::twips(240), platform::ui::twips(240), platform::ui::twips(240),
                               platform::ui::twips(240));
    column->setSpacing(platform::ui::twips(120));
    labTitle = new QLabel(QStringLiteral("交卷前发现以下问题，可能影响成绩："), this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    column->addWidget(labTitle);
    lstWarnings = new QListWidget(this);
    lstWarnings->setObjectName(QStringLiteral("lstWarnings"));
    lstWarnings->setWordWrap(true);
    lstWarnings->addItems(editor::warningTexts(warnings));
    // Row i is matched to warnings.at(i), so warningTexts must give one text per warning, in the
    // same order. Only warnings with a file get the double-click hint.
    for (int i = 0; i < lstWarnings->count(); ++i) {
        if (!warnings.at(i).fileName.isEmpty()) {
            lstWarnings->item(i)->setToolTip(QStringLiteral("双击返回修改此处"));
        }
    }
    // A double-click leaves the same way as "返回修改" (rejected), but it leaves m_chosen at the row,
    // so warningChosen() becomes true.
    connect(lstWarnings, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_chosen = lstWarnings->row(item);
        reject();
    });
    lstWarnings->setMinimumSize(platform::ui::twips(7200), platform::ui::twips(2400));
    column->addWidget(lstWarnings, 1);

    auto *buttons = new QDialogButtonBox(this);
    cmdBack = buttons->addButton(QStringLiteral("返回修改"), QDialogButtonBox::RejectRole);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdGoOn = buttons->addButton(QStringLiteral("继续交卷"), QDialogButtonBox::AcceptRole);
    cmdGoOn->setObjectName(QStringLiteral("cmdGoOn"));
    // Going back is the safe choice: Enter does not hand in.
    cmdBack->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // The dialog is sized to its contents first, so it has its final size when it is placed.
    adjustSize();
    platform::ui::placeWindow(this, parent);
}

std::optional<editor::HandInWarning> FrmHandInCheck::goBackTo() const
{
    // The range check keeps a stale or negative row from indexing the list.
    if (m_chosen >= 0 && m_chosen < m_warnings.size()) {
        return m_warnings.at(m_chosen);
    }
    // Example: with no double-click and warnings [no file, "a.c"], this returns the "a.c" warning.
    // With no warning naming a file, the result is nullopt.
    for (const editor::HandInWarning &w : m_warnings) {
        if (!w.fileName.isEmpty()) {
            return w;
        }
    }
    return std::nullopt;
}

bool confirmHandIn(const QStringList &warnings, QWidget *parent)
{
    if (warnings.isEmpty()) {
        return true;
    }
    QList<editor::HandInWarning> found;
    for (const QString &text : warnings) {
        // These warnings carry no file name, so they get no tooltip. goBackTo on them yields
        // nullopt unless one was double-clicked.
        found.append({text, QString(), 0});
    }
    FrmHandInCheck check(found, parent);
    // A double-click rejects the dialog, so it also returns false here.
    return check.exec() == QDialog::Accepted;
}

} // namespace zelt::desk::ui
