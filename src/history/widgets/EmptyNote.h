#pragma once

class QLabel;
class QString;
class QWidget;

namespace zelt::history::ui
{

/// The note a history window shows in place of its content while there is nothing to show: centred, wrapped and a
/// little larger than the window's text (objectName "labEmpty").
QLabel *emptyNote(const QString &text, QWidget *parent);

} // namespace zelt::history::ui
