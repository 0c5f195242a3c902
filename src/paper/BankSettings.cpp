/*
 * Supplies the bank archives' password (the environment variable first), the marker text and each
 * set's archive file name.
 */
#include "paper/BankSettings.h"

namespace zelt::paper::bank
{

QByteArray archivePassword()
{
    const QByteArray env = qgetenv("ZELT_BANK_PASSWORD");
    if (!env.isEmpty()) {
        return env;
    }
    return QByteArrayLiteral("zelt261213");
}

QString markerText()
{
    return QStringLiteral("ZELTFREE2026");
}

QString archiveName(int setNumber)
{
    // Set 7 gives TC007.zip; set 1234 stays TC1234.zip.
    return QStringLiteral("TC%1.zip").arg(setNumber, 3, 10, QLatin1Char('0'));
}

} // namespace zelt::paper::bank
