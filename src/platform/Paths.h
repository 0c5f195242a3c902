#pragma once

#include <QString>

namespace zelt::paths
{

/// Root folder of the mapped drives: $ZELT_DRIVES, else $XDG_DATA_HOME/zelt, else ~/.local/share/zelt.
QString drivesRoot();

/// Host folder of drive letter X (drive_x below the drives root); created when missing.
QString driveFolder(QChar letter);

/// The application folder: $ZELT_APP_DIR, else the folder of the running executable. Host form, no trailing slash.
QString appDir();

/// Maps a Windows path ("C:\WEXAM\24010001", appDir() + "\Resource\TEMP\") to a host path.
/// "\" and "/" both separate; a drive letter maps to driveFolder(); every component that exists is matched
/// without regard to letter case; "." is dropped and ".." goes up but never above the drive or host root.
/// On Windows the path is returned as given.
QString hostPath(const QString &windowsPath);

/// Joins a Windows folder and a name with exactly one "\" between them.
QString join(const QString &folder, const QString &name);

/// True when a relative path stays inside its folder: not empty, no drive letter, not absolute, no "..".
bool isContainedRelative(const QString &relativePath);

} // namespace zelt::paths
