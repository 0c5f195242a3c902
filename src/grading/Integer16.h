#pragma once

#include <QString>
#include <QVariant>

// Conversion of values to 16-bit signed integers with the rules of the classic run-time's CInt.
namespace zelt::integer16
{

/// Converts v to a 16-bit integer: whole numbers as they are, fractions rounded half to even, booleans to -1/0,
/// texts through fromText(). Fails with errors::overflow() outside -32768..32767 and with errors::typeMismatch()
/// for anything else (lists, an empty QVariant, a text that is not a number).
qint16 fromVariant(const QVariant &v);

/// Converts a decimal number text ("12", " -3 ", "2.5", "1e2"); white space around it is allowed.
/// Fails like fromVariant().
qint16 fromText(const QString &text);

} // namespace zelt::integer16
