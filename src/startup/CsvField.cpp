/*
 * Escapes one value for a CSV cell, returning it unchanged unless it needs quoting or would be
 * read as a formula.
 */
#include "startup/CsvField.h"

#include <QRegularExpression>

namespace zelt::startup
{

QString csvField(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+$"));
    // E.g. "-5" and "+12" stay as they are, while "-5a" becomes "'-5a" wrapped in quotes.
    const bool formula =
        !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()) && !number.match(text).hasMatch();
    if (!formula && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = formula ? QLatin1Char('\'') + text : text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace zelt::startup
