#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Whether the computer is connected to the Internet, for choosing the results window's web page.
namespace zelt::online::ModIsConnect
{

/// Connection kinds, as the flags of the connection state report them.
inline constexpr qint32 connectionModem = 0x01;
inline constexpr qint32 connectionLan = 0x02;
inline constexpr qint32 connectionConfigured = 0x40;

/// What the connection test found.
struct ConnectionState {
    bool connected = false;
    qint32 flags = 0; ///< connectionModem / connectionLan, with connectionConfigured when connected
    QString name;     ///< the interface that carries the connection, when known
};

/// The connection state: the system's network reachability when it knows it, else whether a default route
/// exists (/proc/net/route).
ConnectionState ConnectionInfo();

/// True when the computer is connected.
bool IsConnected();

/// The interface of the default route in a /proc/net/route table (a route that is up, to 0.0.0.0/0).
std::optional<QString> DefaultRouteInterface(const QByteArray &routeTable);

/// Replaces the test by probe (tests); null restores the real one.
void setConnectionProbe(std::function<ConnectionState()> probe);

} // namespace zelt::online::ModIsConnect
