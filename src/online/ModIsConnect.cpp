/*
 * Decides whether the computer is online from two sources: Qt's network information backend, asked
 * for reachability, and the Linux kernel route table, searched for a default route. ConnectionInfo
 * lets reachability decide when it is known and falls back to the route otherwise; the route also
 * supplies the interface name. A probe installed through setConnectionProbe replaces both sources.
 */
#include "online/ModIsConnect.h"

#include "platform/ProcessState.h"

#include <QFile>
#include <QList>
#include <QNetworkInformation>

namespace zelt::online::ModIsConnect
{

namespace
{

// The probe lives in a function-local static, so it exists on first use; an empty function means
// the real test runs.
std::function<ConnectionState()> &probe()
{
    static std::function<ConnectionState()> p;
    return p;
}

// In the route table's hexadecimal Flags column, this bit marks a route that is up.
constexpr quint32 routeUp = 0x0001;

std::optional<ConnectionState> fromNetworkInformation()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return std::nullopt;
    }
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info) {
        return std::nullopt;
    }
    ConnectionState state;
    // Unknown yields nothing so ConnectionInfo falls back to the route table. Local and Site count
    // as offline; only Online counts as connected.
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    case QNetworkInformation::Reachability::Online:
        state.connected = true;
        break;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        state.connected = false;
        break;
    }
    // Flags stay 0 when offline. Online, a cellular medium reports connectionModem and any other
    // medium connectionLan, each together with connectionConfigured.
    if (state.connected) {
        state.flags = (info->transportMedium() == QNetworkInformation::TransportMedium::Cellular ? connectionModem
                                                                                                 : connectionLan) |
                      connectionConfigured;
    }
    return state;
}

QByteArray routeTable()
{
    QFile f(QStringLiteral("/proc/net/route"));
    // An unreadable table, as on a system without /proc, gives empty bytes and so no route.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

std::optional<QString> DefaultRouteInterface(const QByteArray &table)
{
    const QList<QByteArray> lines = table.split('\n');
    // Starts at 1 to skip the header line; simplified() turns the tab-separated columns into
    // single spaces. Example: "eth0 00000000 0101A8C0 0003 0 0 100 00000000" has destination and
    // mask 0 and flags 3, which include routeUp, so the result is eth0.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        if (fields.size() < 8) {
            continue;
        }
        bool flagsOk = false;
        const quint32 flags = fields[3].toUInt(&flagsOk, 16);
        if (fields[1] == "00000000" && fields[7] == "00000000" && flagsOk && (flags & routeUp) != 0) {
            return QString::fromLocal8Bit(fields[0]);
        }
    }
    return std::nullopt;
}

ConnectionState ConnectionInfo()
{
    if (probe()) {
        return probe()();
    }
    // The route is read even when reachability will decide, because only the route gives the
    // interface name.
    const std::optional<QString> route = DefaultRouteInterface(routeTable());
    ConnectionState state;
    if (const std::optional<ConnectionState> reported = fromNetworkInformation()) {
        state = *reported;
    } else if (route) {
        state.connected = true;
        state.flags = connectionLan | connectionConfigured;
    }
    if (state.connected && route) {
        state.name = *route;
    }
    return state;
}

bool IsConnected()
{
    return ConnectionInfo().connected;
}

void setConnectionProbe(std::function<ConnectionState()> p)
{
    probe() = std::move(p);
}

namespace
{
const platform::ProcessStore connectionProbe([] { setConnectionProbe(nullptr); });
} // namespace

} // namespace zelt::online::ModIsConnect
