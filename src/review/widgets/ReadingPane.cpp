#include "review/widgets/ReadingPane.h"

#include "platform/widgets/Look.h"

#include <QPalette>
#include <QTextCursor>
#include <QTextEdit>

namespace zelt::review::ui
{

QString frameStyleSheet()
{
    return QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 4px; margin-top: 0.6em; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
                          " padding: 0 3px; }");
}

QFont ownFont(const QFont &font)
{
    QFont f = font;
    f.setResolveMask(QFont::AllPropertiesResolved);
    return f;
}

void makeReadingPane(QTextEdit *box)
{
    box->setReadOnly(true);
    box->setUndoRedoEnabled(false);
    box->setAcceptRichText(false);
}

void showForReading(QTextEdit *box, const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->clear();
    box->setPlainText(plain);
    // Selection from the start to the end with the caret at the start, so the box shows the top of the text.
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    // The whole text stays selected (Ctrl+C copies it) but reads as plain text until the candidate selects.
    platform::ui::drawProgramSelectionPlain(box);
}

QFont readingFont()
{
    return QFont(platform::ui::monospaceFontFamily(), 10);
}

QTextEdit *readingBox(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *t = new QTextEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setFont(readingFont());
    makeReadingPane(t);
    platform::ui::place(t, left, top, width, height);
    return t;
}

} // namespace zelt::review::ui
