#pragma once

#include "platform/PathText.h" // hasDriveLetter() and isContainedRelative() belong to this interface too

#include <QChar>
#include <QList>
#include <QString>
#include <utility>

namespace zelt::platform::paths
{

/// Root folder of the mapped drives: $ZELT_DRIVES, else userDataFolder().
QString drivesRoot();

/// Host folder of drive letter X: drive_x below the drives root. Not created here: see ensureDrive().
QString driveFolder(QChar letter);

/// Creates the host folder of the drive that windowsPath lies on when it is missing: the drive of its letter, or
/// C: for a path rooted without one. Does nothing for other paths. Writing operations call this; a lookup never
/// creates a drive.
void ensureDrive(const QString &windowsPath);

/// The drives whose folders exist, in letter order: (letter in upper case, host folder).
QList<std::pair<QChar, QString>> existingDrives();

/// The application folder: $ZELT_APP_DIR, else the folder of the running executable when it holds the program's
/// data and is writable (the build layout), else a per-user folder filled from the installed data (see
/// programAppDir()). Host form, no trailing slash.
QString appDir();

/// Maps a Windows path ("C:\WEXAM\24010001", appDir() + "\Resource\TEMP\") to a host path.
/// "\" and "/" both separate; a drive letter maps to driveFolder(); a path rooted with "\" but without a drive
/// letter ("\TEMP") lies on drive C, as Windows puts it on the current drive; a path starting with "/" is a host
/// path; any other is relative to the current folder. Every component that exists is matched without regard to
/// letter case; "." is dropped and ".." goes up but never above the drive or host root.
/// On Windows the path is returned as given.
QString hostPath(const QString &windowsPath);

/// How a message names a path: as the Windows path the program speaks, never as a host path. A Windows path is
/// shown with "\" separators (a rooted one with its drive C:); a host path below a drive folder as the Windows path
/// of that drive ("C:\WEXAM\x"); one below the application folder relative to it ("Resource\TEMP\x"); any other
/// host path by its last component only.
QString shownPath(const QString &path);

/// The line that follows a Windows path in a message, naming the folder behind it on this machine:
/// "本机文件夹：" and the host path (nothing on Windows, where the two are the same).
QString hostFolderLine(const QString &windowsPath);

/// Joins a Windows folder and a name with exactly one "\" between them.
QString join(const QString &folder, const QString &name);

} // namespace zelt::platform::paths
