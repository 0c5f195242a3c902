#pragma once

#include <QString>
#include <functional>
#include <limits>
#include <sys/types.h>

// Whole folder trees walked through directory descriptors (openat, fstatat, unlinkat) rather than path strings:
// no path length limit applies, so a chain of folders deeper than PATH_MAX is measured and removed like any
// other, and no symbolic link inside the tree is ever followed.
namespace zelt::platform
{

/// What a walk found below a folder (the folder itself not counted).
struct TreeSize {
    qint64 bytes = 0;     ///< sizes of the files together
    qint64 entries = 0;   ///< files, folders, links and other entries at every depth
    bool complete = true; ///< false when the walk stopped early (over a bound, too deep, or unreadable)
};

/// Measures everything below folder. The walk stops as soon as entries exceed maxEntries or bytes exceed
/// maxBytes (complete is then false, and the counts exceed that bound), and it gives up below maxDepth levels.
/// eachFolder, when given, is called with a descriptor of every folder visited (the top one included), valid only
/// during the call.
TreeSize measureTree(const QString &folder, qint64 maxEntries = std::numeric_limits<qint64>::max(),
                     qint64 maxBytes = std::numeric_limits<qint64>::max(), int maxDepth = 256,
                     const std::function<void(int folderFd)> &eachFolder = {});

/// Removes folder and everything below it, at any depth, without following any link. Folders of this user that
/// a program made unreadable or unwritable are opened up first. Returns an empty text on success, otherwise a
/// description of what could not be removed (English).
QString removeTree(const QString &folder);

/// Gives folder and everything below it (links themselves, not what they point to) to uid:gid, up to maxDepth
/// levels deep. Returns false when a part could not be reached or changed.
bool chownTree(const QString &folder, uid_t uid, gid_t gid, int maxDepth = 256);

} // namespace zelt::platform
