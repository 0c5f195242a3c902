/*
 * Finds the user's data folder, from XDG_DATA_HOME or else the home folder, and this program's
 * folder inside it.
 */
#include "platform/UserData.h"

#include <QDir>

namespace zelt::platform::paths
{

QString userDataHome()
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        return QDir::homePath() + QStringLiteral("/.local/share");
    }
    return data;
}

QString userDataFolder()
{
    // cleanPath folds doubled slashes, so XDG_DATA_HOME=/d/ gives /d/zelt rather than /d//zelt.
    return QDir::cleanPath(userDataHome() + QStringLiteral("/zelt"));
}

} // namespace zelt::platform::paths
