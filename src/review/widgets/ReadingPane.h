#pragma once

#include "platform/widgets/Twips.h"

#include <QFont>
#include <QString>

class QTextEdit;
class QWidget;

namespace zelt::review::ui
{

/// The look of the frames of the results and explanation windows: the title sits on the frame's top line, so
/// controls placed below the title stay clear of the line.
QString frameStyleSheet();

/// font, marked as set on purpose: a child given it keeps it instead of inheriting its parent's font.
QFont ownFont(const QFont &font);

/// Prepares a rich-text box for reading: read-only, its selection drawn only while it has the focus.
void makeReadingPane(QTextEdit *box);

/// Loads text into a reading pane as plain text (CR LF and CR as line ends), puts the caret at the start and
/// selects the whole text.
void showForReading(QTextEdit *box, const QString &text);

/// The font of reading panes: monospace, so example programs and outputs keep their columns.
QFont readingFont();

/// A reading pane (see makeReadingPane) named name in the windows' reading font, placed in twips.
QTextEdit *readingBox(QWidget *parent, const char *name, int left, int top, int width, int height);

} // namespace zelt::review::ui
