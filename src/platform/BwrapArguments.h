#pragma once

#include "platform/Sandbox.h"

#include <QString>
#include <QStringList>

// How bubblewrap is started for a run.
namespace zelt::platform::sandbox::detail
{

/// Host path of bubblewrap (looked up once on PATH); empty when it is not installed.
QString bwrapPath();

/// Arguments that make bubblewrap show the program only the system's programs, libraries and headers
/// (read-only), a small private /tmp and /dev/shm, and its folder: no /etc beyond the loader's cache, no
/// /usr/share (where an installed question bank lies), no /home, /run or any socket. The program and its
/// arguments follow them.
QStringList bwrapArguments(const QString &folder, const Limits &limits);

} // namespace zelt::platform::sandbox::detail
