/*
 * Helpers shared by the windows that list scoring points: a question title, a monospace font for
 * program lines, and a read-only four-line text box.
 */
#include "history/widgets/PointDetails.h"

#include "platform/widgets/Look.h"
#include "startup/Questions.h"

#include <QPlainTextEdit>

namespace zelt::history::ui
{

QString questionTitle(int question)
{
    // A number outside the list, such as 5, gets only "第5题".
    if (question >= 1 && question <= static_cast<int>(startup::questions().size())) {
        return QStringLiteral("第%1题 %2").arg(question).arg(startup::questions()[question - 1].TypeName());
    }
    return QStringLiteral("第%1题").arg(question);
}

QFont codeFont()
{
    QFont f(platform::ui::monospaceFontFamily());
    f.setStyleHint(QFont::Monospace);
    return f;
}

QPlainTextEdit *detailBox(QWidget *parent, const char *name, bool code)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setLineWrapMode(code ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (code) {
        box->setFont(codeFont());
    }
    // Measured after the font is set, so code boxes fit four code lines; for example 16 px spacing
    // gives 76 px.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
    return box;
}

} // namespace zelt::history::ui
