#pragma once

#include <QByteArray>
#include <QString>

namespace zelt::paper::bank
{

/// The password of the question-bank archives: $ZELT_BANK_PASSWORD when set, else the built-in default.
/// Never log or show it.
QByteArray archivePassword();

/// The 12-character ASCII text that a set's marker log must contain.
QString markerText();

/// Name of the marker log inside an archive's "Resource" folder.
inline QString markerLogName()
{
    return QStringLiteral("ZELT_FREE.log");
}

/// Number of sets in the bank.
constexpr int setCount = 10;

/// "TC" + the set number in at least three digits + ".zip".
QString archiveName(int setNumber);

} // namespace zelt::paper::bank
