#pragma once

#include <QString>
#include <optional>

namespace zelt::startup
{

/// The number a typed or saved text holds, read as a numeric test of text reads it: blanks around it are ignored,
/// then the whole rest must be one number (sign, digits, fraction, exponent). Nothing for any other text or for a
/// value that is not finite. Used for the set number typed at a fixed draw and for the saved set number.
std::optional<double> numberInText(const QString &text);

} // namespace zelt::startup
