#pragma once

#include <QString>

namespace zelt::startup
{

/// A CSV cell as a spreadsheet reads it as text: quoted where it holds a comma, a quote or a line break (quotes
/// doubled), and a text the spreadsheet would take for a formula (one starting with =, +, -, @, a tab or a carriage
/// return, other than a plain whole number) quoted with a leading apostrophe, so that it is shown, never run.
QString csvField(const QString &text);

} // namespace zelt::startup
