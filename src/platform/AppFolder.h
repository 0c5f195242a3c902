#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zelt::platform::paths
{

/// Where the application folder of a run lies and where its data comes from.
struct AppFolderChoice {
    enum class Kind {
        BesideProgram, ///< the program's own folder, a complete and writable application folder (the build layout)
        PerUser,       ///< a per-user folder filled from dataSource (an installed or read-only copy)
        Unknown,       ///< no data found: the program's own folder, as a last resort
    };
    Kind kind = Kind::Unknown;
    QString folder;     ///< host path of the application folder
    QString dataSource; ///< PerUser only: host path of the folder whose files fill it
};

/// The per-user application folder: userDataFolder()/app.
QString perUserAppDir();

/// Chooses the application folder for a program that lies in programDir. dataFromProgram is the installed data
/// folder relative to programDir ("../share/zelt" for bin/ and share/zelt/ under one prefix). A folder holds the
/// data when it has a Resource folder. isWritable answers whether a folder may be written (tests replace it).
///  - programDir holds the data and it and its Resource folder are writable: programDir itself;
///  - programDir holds the data but is read-only: the per-user folder, filled from programDir;
///  - the installed data folder holds the data: the per-user folder, filled from it;
///  - otherwise programDir.
AppFolderChoice chooseAppFolder(const QString &programDir, const QString &dataFromProgram,
                                const std::function<bool(const QString &)> &isWritable = {});

/// What bringing a per-user folder up to date did.
struct SyncResult {
    bool ok = true;
    QStringList copied;  ///< relative paths written from the data folder
    QStringList removed; ///< relative paths removed because the data folder no longer has them
    QStringList errors;  ///< one line per file that could not be copied or removed
};

/// True for the relative paths (with "/") that belong to the user's exam and are never written or removed by
/// syncAppFolder: the saved exam (Reload, MyTestTime, MyNumberT), the unpack folder Resource/TEMP, the status
/// file Resource/ZELT_2TC.ini, and the sync's own record. Letter case does not matter.
bool isUserOwned(const QString &relativePath);

/// Name of the record, inside the per-user folder, of the data files and their checksums at the last sync.
QString syncRecordName();

/// Brings folder up to date with the data folder dataDir:
///  - a data file missing in folder is copied;
///  - a data file that changed since the last sync replaces the copy in folder (a newer installed bank replaces
///    the per-user archives); a copy the user changed stays while the data file stays the same;
///  - a file of the last sync that the data folder no longer has is removed when the user left it unchanged;
///  - user-owned paths (isUserOwned) are never touched.
/// Each file is written whole or not at all. The record is written only when every file succeeded, so an
/// interrupted or failed sync is completed at the next one.
SyncResult syncAppFolder(const QString &dataDir, const QString &folder);

/// The application folder of this process when ZELT_APP_DIR is not set: chosen once from the running program's
/// folder, and for a per-user folder filled on first use and brought up to date once per process. When the
/// per-user folder cannot be prepared, a warning names the reason and the data folder itself is used (readable,
/// not writable).
QString programAppDir();

/// The "Environment:" and "Files:" sections of the programs' --help: the variables and folders above.
/// installedData: the installed data folder to name (the build's share/zelt).
QString foldersHelp(const QString &installedData);

} // namespace zelt::platform::paths
