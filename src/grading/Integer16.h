#pragma once

#include <QString>

// Conversion of texts to 16-bit signed integers with the rules of the classic run-time's CInt.
namespace zelt::grading::integer16
{

/// Converts a decimal number text ("12", " -3 ", "2.5", "1e2"); white space around it is allowed, fractions are
/// rounded half to even. Fails with platform::errors::overflow() outside -32768..32767 and with
/// platform::errors::typeMismatch() for a text that is not a number.
qint16 fromText(const QString &text);

} // namespace zelt::grading::integer16
