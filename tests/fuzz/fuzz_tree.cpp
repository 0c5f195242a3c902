// A run folder as a hostile program may leave it: the input is a list of steps (enter a new folder, go back up,
// make a file, a link out of the tree, a FIFO, a folder nobody may enter), with long names so that the deepest
// paths pass PATH_MAX. Measuring counts every entry at every depth, a bounded measurement stops past its bound,
// and removal leaves nothing of the tree and touches nothing outside it.
#include "FuzzWorld.h"

#include "platform/FolderTree.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzWorld world;
    static const QString tree = world.root() + QStringLiteral("/tree");
    static const QString outside = world.root() + QStringLiteral("/outside");
    static const QByteArray outsideName = QFile::encodeName(outside);
    FuzzWorld::writeFile(outside, "keep");
    if (platform::removeTree(tree) != QString()) {
        fuzzFail("the last tree was not removed");
    }
    if (::mkdir(QFile::encodeName(tree).constData(), 0700) != 0) {
        fuzzFail("no tree folder");
    }

    std::vector<int> path{::open(QFile::encodeName(tree).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    qint64 entries = 0;
    for (size_t i = 0; i < size && i < 600; ++i) {
        const int at = path.back();
        const unsigned char step = data[i];
        // Names of up to 250 bytes, distinct within a folder.
        const QByteArray name = QByteArray(1 + (step >> 3) * 8, 'n') + QByteArray::number(static_cast<int>(i));
        bool made = false;
        switch (step & 7) {
        case 0:
        case 1:
            if (::mkdirat(at, name.constData(), 0700) == 0) {
                made = true;
                const int sub = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (sub >= 0 && path.size() < 400) {
                    path.push_back(sub);
                } else if (sub >= 0) {
                    ::close(sub);
                }
            }
            break;
        case 2:
            if (path.size() > 1) {
                ::close(path.back());
                path.pop_back();
            }
            break;
        case 3: {
            const int fd = ::openat(at, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                made = true; // written or empty, it is an entry
                [[maybe_unused]] const ssize_t written =
                    ::write(fd, name.constData(), static_cast<size_t>(name.size()));
                ::close(fd);
            }
            break;
        }
        case 4:
            made = ::symlinkat(outsideName.constData(), at, name.constData()) == 0;
            break;
        case 5:
            made = ::mkfifoat(at, name.constData(), 0600) == 0;
            break;
        case 6:
            // A folder closed to everyone, and a file that cannot be written.
            made = ::mkdirat(at, name.constData(), 0) == 0;
            break;
        default:
            if (::mkdirat(at, name.constData(), 0700) == 0) {
                made = true;
                ::fchmodat(at, name.constData(), 0500, 0);
            }
            break;
        }
        entries += made ? 1 : 0;
    }
    for (const int fd : path) {
        ::close(fd);
    }

    const platform::TreeSize all = platform::measureTree(tree, entries + 10, 1ll << 40, 1000);
    // Root enters folders closed to everyone; another user finds them unreadable and the walk incomplete.
    if (::geteuid() == 0 && (!all.complete || all.entries != entries)) {
        fuzzFail("the measurement missed entries");
    }
    if (entries > 2) {
        const platform::TreeSize bounded = platform::measureTree(tree, entries / 2, 1ll << 40, 1000);
        if (bounded.complete || bounded.entries != entries / 2 + 1) {
            fuzzFail("a bounded measurement did not stop just past its bound");
        }
    }
    if (platform::removeTree(tree) != QString() || QFile::exists(tree)) {
        fuzzFail("the tree was not removed");
    }
    QFile keep(outside);
    if (!keep.open(QIODevice::ReadOnly) || keep.readAll() != "keep") {
        fuzzFail("something outside the tree changed");
    }
    return 0;
}
