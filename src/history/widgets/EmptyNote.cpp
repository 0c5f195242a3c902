/*
 * Builds the centred, word-wrapped label a history window shows when empty, with a font two points
 * larger than the label's default.
 */
#include "history/widgets/EmptyNote.h"

#include <QFont>
#include <QLabel>

namespace zelt::history::ui
{

QLabel *emptyNote(const QString &text, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setObjectName(QStringLiteral("labEmpty"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    QFont larger = note->font();
    larger.setPointSize(larger.pointSize() + 2);
    note->setFont(larger);
    return note;
}

} // namespace zelt::history::ui
