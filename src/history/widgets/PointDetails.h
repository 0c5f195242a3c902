#pragma once

#include <QFont>
#include <QString>

class QPlainTextEdit;
class QWidget;

// What the windows that list scoring points (错题本, an attempt's pages) show alike.
namespace zelt::history::ui
{

/// "第<n>题 <type name>" for question 1..3; "第<n>题" for another number.
QString questionTitle(int question);

/// The font of program lines (the candidate's line, the correct line).
QFont codeFont();

/// A read-only box of four lines for one text of the selected point; program lines in the code font, unwrapped.
QPlainTextEdit *detailBox(QWidget *parent, const char *name, bool code);

} // namespace zelt::history::ui
