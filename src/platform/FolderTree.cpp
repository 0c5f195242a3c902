/*
 * Walks, measures, re-owns and deletes folder trees at the level of file descriptors, never
 * following a link below the named top folder. walk keeps one open DIR per level and feeds
 * entries, then folders, to the callbacks that measureTree and chownTree pass it. removeTree keeps
 * a single descriptor open and climbs back through "..", checking each parent's device and inode.
 * It relists a folder after every removal or descent, and it passes over entries it cannot remove
 * instead of retrying them.
 */
#include "platform/FolderTree.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zelt::platform
{

namespace
{

// O_NOFOLLOW makes a link standing where a folder is expected fail to open, instead of being
// entered.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

bool isDotName(const char *name)
{
    // Matches only "." and ".."; names such as ".a" are real entries.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool deniedError(int error)
{
    return error == EACCES || error == EPERM;
}

enum class Step { Go, Stop };

// Visits every entry below folder, depth first, holding one open folder per level. perEntry sees the folder's
// descriptor, the name and its status (links not followed); perFolder every folder opened, the top one included.
// Returns false when a part could not be read, the walk went deeper than maxDepth, or perEntry stopped it.
bool walk(const QString &folder, int maxDepth,
          const std::function<Step(int, const char *, const struct stat &)> &perEntry,
          const std::function<void(int)> &perFolder)
{
    // The top folder is opened as named (a link to it is the caller's choice); nothing below is followed.
    const int top = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (top < 0) {
        return false;
    }
    // On success the DIR owns top, which is why it is closed only when fdopendir fails; the
    // descriptors handed to perFolder stay owned by their DIR.
    DIR *first = ::fdopendir(top);
    if (!first) {
        ::close(top);
        return false;
    }
    if (perFolder) {
        perFolder(top);
    }
    std::vector<DIR *> stack{first};
    bool complete = true;
    while (!stack.empty()) {
        DIR *current = stack.back();
        // errno is cleared so that a null from readdir can be told apart as end of listing or a
        // read error.
        errno = 0;
        const dirent *e = ::readdir(current);
        if (!e) {
            complete = complete && errno == 0;
            ::closedir(current);
            stack.pop_back();
            continue;
        }
        if (isDotName(e->d_name)) {
            continue;
        }
        const int at = ::dirfd(current);
        struct stat st {
        };
        if (::fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry removed between listing and stat does not make the walk incomplete.
            complete = complete && errno == ENOENT; // gone meanwhile
            continue;
        }
        // perEntry sees a folder before anything inside it.
        if (perEntry(at, e->d_name, st) == Step::Stop) {
            complete = false;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            continue;
        }
        // stack.size() is the depth being listed, so with maxDepth 1 only the top folder's entries
        // are seen; the first subfolder then ends the whole walk as incomplete.
        if (static_cast<int>(stack.size()) >= maxDepth) {
            complete = false;
            break;
        }
        const int fd = ::openat(at, e->d_name, folderFlags);
        if (fd < 0) {
            // A folder replaced by a link after the stat fails to open because of O_NOFOLLOW, and
            // counts as incomplete.
            complete = complete && errno == ENOENT;
            continue;
        }
        DIR *sub = ::fdopendir(fd);
        if (!sub) {
            ::close(fd);
            complete = false;
            continue;
        }
        if (perFolder) {
            perFolder(fd);
        }
        stack.push_back(sub);
    }
    for (DIR *d : stack) {
        ::closedir(d);
    }
    return complete;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TreeSize measureTree(const QString &folder, qint64 maxEntries, qint64 maxBytes, int maxDepth,
                     const std::function<void(int)> &eachFolder)
{
    TreeSize size;
    const bool complete = walk(
        folder, maxDepth,
        [&](int, const char *, const struct stat &st) {
            ++size.entries;
            if (S_ISREG(st.st_mode)) {
                size.bytes += st.st_size;
            }
            // The walk stops on the entry that exceeds a limit, so with maxEntries 100 it stops at
            // entry 101, marked incomplete; only regular files add bytes.
            return size.entries > maxEntries || size.bytes > maxBytes ? Step::Stop : Step::Go;
        },
        eachFolder);
    size.complete = complete;
    return size;
}

bool chownTree(const QString &folder, uid_t uid, gid_t gid, int maxDepth)
{
    if (::lchown(QFile::encodeName(folder).constData(), uid, gid) != 0) {
        return false;
    }
    bool ok = true;
    const bool complete = walk(folder, maxDepth,
                               [&](int at, const char *name, const struct stat &) {
                                   // The call comes first in the expression so that each entry is
                                   // re-owned even after an earlier failure.
                                   ok = ::fchownat(at, name, uid, gid, AT_SYMLINK_NOFOLLOW) == 0 && ok;
                                   return Step::Go;
                               },
                               {});
    return ok && complete;
}

QString removeTree(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {
    };
    // A missing path counts as already removed, and any non-folder, including a link to a folder,
    // is unlinked, never entered.
    if (::lstat(path.constData(), &st) != 0) {
        return errno == ENOENT ? QString() : folder + QStringLiteral(": ") + errorText(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return ::unlink(path.constData()) == 0 ? QString() : folder + QStringLiteral(": ") + errorText(errno);
    }
    int fd = ::open(path.constData(), folderFlags);
    // Without read or search permission the folder cannot be opened, so it is given 0700 and
    // opened again.
    if (fd < 0 && deniedError(errno) && ::chmod(path.constData(), 0700) == 0) {
        fd = ::open(path.constData(), folderFlags);
    }
    if (fd < 0) {
        return folder + QStringLiteral(": ") + errorText(errno);
    }

    // One folder is open at a time; the way back up is "..", checked against the folder that was left, so the
    // depth is not limited by the number of open files or by the length of a path.
    struct Level {
        dev_t dev; // the parent folder
        ino_t ino;
        QByteArray name; // the folder entered, as named in its parent
    };
    std::vector<Level> up;
    // Keyed by device and inode, because each pass relists the folder from the start and would
    // otherwise hit the same entry again.
    std::set<std::pair<dev_t, ino_t>> stuck; // entries that could not be removed: passed over from then on
    int failures = 0;
    QString firstFailure;
    const auto failed = [&](const struct stat &s, int error) {
        stuck.insert({s.st_dev, s.st_ino});
        if (failures++ == 0) {
            firstFailure = errorText(error);
        }
    };
    for (;;) {
        QByteArray sub;
        struct stat subStat {
        };
        // closedir closes its descriptor, so the listing uses a duplicate; fd stays open for the
        // unlink and openat calls.
        const int listFd = ::dup(fd);
        DIR *d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!d) {
            if (listFd >= 0) {
                ::close(listFd);
            }
            ::close(fd);
            return folder + QStringLiteral(": ") + errorText(errno);
        }
        ::rewinddir(d);
        // The duplicate shares fd's read offset, which is why it is rewound: after coming back
        // from a child the folder must be listed from its first entry.
        while (const dirent *e = ::readdir(d)) {
            if (isDotName(e->d_name)) {
                continue;
            }
            struct stat es {
            };
            if (::fstatat(fd, e->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0 || stuck.count({es.st_dev, es.st_ino})) {
                continue;
            }
            // The first subfolder found ends this listing; it is entered, and this folder is
            // listed afresh on the way back.
            if (S_ISDIR(es.st_mode)) {
                sub = e->d_name;
                subStat = es;
                break;
            }
            if (::unlinkat(fd, e->d_name, 0) != 0) {
                const int error = errno;
                // Removing an entry needs write permission on the folder holding it, so the folder
                // is given 0700 and the removal is tried once more.
                if (!(deniedError(error) && ::fchmod(fd, 0700) == 0 && ::unlinkat(fd, e->d_name, 0) == 0)) {
                    failed(es, error);
                }
            }
        }
        ::closedir(d);

        if (!sub.isEmpty()) {
            int child = ::openat(fd, sub.constData(), folderFlags);
            if (child < 0 && deniedError(errno) && ::fchmodat(fd, sub.constData(), 0700, 0) == 0) {
                child = ::openat(fd, sub.constData(), folderFlags);
            }
            if (child < 0) {
                failed(subStat, errno);
                // The subfolder is now in stuck, so relisting this folder passes over it.
                continue;
            }
            struct stat self {
            };
            ::fstat(fd, &self);
            up.push_back({self.st_dev, self.st_ino, sub});
            ::close(fd);
            fd = child;
            continue;
        }
        // Nothing left to enter here: back to the parent, which removes this folder.
        if (up.empty()) {
            break;
        }
        const Level level = up.back();
        up.pop_back();
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat ps {
        };
        // If the folder was moved elsewhere, ".." is a different folder and its identity no longer
        // matches, so the removal stops instead of deleting outside the tree.
        if (parent < 0 || ::fstat(parent, &ps) != 0 || ps.st_dev != level.dev || ps.st_ino != level.ino) {
            if (parent >= 0) {
                ::close(parent);
            }
            ::close(fd);
            return folder + QStringLiteral(": a folder inside was moved while it was being removed");
        }
        struct stat here {
        };
        ::fstat(fd, &here);
        ::close(fd);
        fd = parent;
        // A child left non-empty by stuck entries fails here and is itself marked stuck, so one
        // stuck file in T/a/b counts three failures: the file, b and a.
        if (::unlinkat(fd, level.name.constData(), AT_REMOVEDIR) != 0) {
            const int error = errno;
            if (!(deniedError(error) && ::fchmod(fd, 0700) == 0 &&
                  ::unlinkat(fd, level.name.constData(), AT_REMOVEDIR) == 0)) {
                failed(here, error);
            }
        }
    }
    ::close(fd);
    // The top folder is removed by path only when everything below it went, so the count above
    // keeps the first error's text.
    if (failures == 0 && ::rmdir(path.constData()) != 0) {
        failures = 1;
        firstFailure = errorText(errno);
    }
    if (failures == 0) {
        return {};
    }
    return folder + QStringLiteral(": %1 entries could not be removed (%2)").arg(failures).arg(firstFailure);
}

} // namespace zelt::platform
