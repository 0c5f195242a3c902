#pragma once

#include <QString>

// Where the user's own data lies. Below every other path service of this layer: the application folder and the
// drive root are both found from here.
namespace zelt::platform::paths
{

/// The user's data folder: $XDG_DATA_HOME when it is set to an absolute path (a relative one is invalid and
/// ignored), else ~/.local/share.
QString userDataHome();

/// This program's folder in the user's data folder, userDataHome()/zelt: the history, the remembered login, the
/// practice folders, the per-user application folder and, by default, the drive root lie in it.
QString userDataFolder();

} // namespace zelt::platform::paths
