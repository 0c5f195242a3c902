#include "platform/SandboxUids.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelt::platform::sandbox::detail
{

namespace
{

// Ranges of user ids that exist in this process's user namespace (all of them outside one).
struct IdRange {
    quint64 first;
    quint64 count;
};

std::vector<IdRange> mappedIds(const char *file)
{
    std::vector<IdRange> ranges;
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly)) {
        ranges.push_back({0, 4294967295ull});
        return ranges;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 3) {
            ranges.push_back({parts[0].toULongLong(), parts[2].toULongLong()});
        }
    }
    return ranges;
}

bool isMapped(const std::vector<IdRange> &ranges, quint64 first, quint64 count)
{
    for (const IdRange &r : ranges) {
        if (first >= r.first && first + count <= r.first + r.count) {
            return true;
        }
    }
    return false;
}

// A window of otherwise unused ids: far above the ids of people and system services, or Debian's range for
// dynamically allocated ids when only the first 65536 ids exist (a container's user namespace).
struct UidWindow {
    quint64 first = 0;
    quint64 count = 0;
};

UidWindow uidWindow()
{
    static const UidWindow window = [] {
        const std::vector<IdRange> uids = mappedIds("/proc/self/uid_map");
        const std::vector<IdRange> gids = mappedIds("/proc/self/gid_map");
        for (const UidWindow w : {UidWindow{1900000000ull, 1000000ull}, UidWindow{60000ull, 5000ull}}) {
            if (isMapped(uids, w.first, w.count) && isMapped(gids, w.first, w.count)) {
                return w;
            }
        }
        return UidWindow{};
    }();
    return window;
}

std::mutex uidMutex;
std::set<uid_t> uidsInUse;

// In the helper of killAllOf(), whose process limit is 2: true when it can start a child, that is when it is the
// only process (or thread) of its user. kill(-1) cannot tell: it succeeds whenever there is any other process.
bool aloneAsUser()
{
    const pid_t child = vfork();
    if (child == 0) {
        _exit(0);
    }
    if (child < 0) {
        return false;
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace

// Hands out an id that no other run of this process uses at the moment; 0 when there is none to give.
uid_t takeUid()
{
    const UidWindow w = uidWindow();
    if (geteuid() != 0 || w.count == 0) {
        return 0;
    }
    static std::mt19937_64 generator{std::random_device{}()};
    const std::lock_guard lock(uidMutex);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const auto uid = static_cast<uid_t>(w.first + generator() % w.count);
        if (uidsInUse.insert(uid).second) {
            return uid;
        }
    }
    return 0;
}

void releaseUid(uid_t uid)
{
    if (uid != 0) {
        const std::lock_guard lock(uidMutex);
        uidsInUse.erase(uid);
    }
}

// Becomes uid and kills every other process of uid, wherever it went (new session, new process group), until this
// is the only process of uid left; false when that did not happen within 100 rounds. Async-signal-safe.
bool becomeLastOf(uid_t uid)
{
    const rlimit two{2, 2};
    if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0 || setrlimit(RLIMIT_NPROC, &two) != 0) {
        return false;
    }
    const timespec pause{0, 1000000};
    for (int round = 0; round < 100; ++round) {
        kill(-1, SIGKILL);
        if (aloneAsUser()) {
            return true;
        }
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Kills every process of uid from a helper running as uid.
void killAllOf(uid_t uid)
{
    if (uid == 0) {
        return;
    }
    const pid_t helper = fork();
    if (helper == 0) {
        _exit(becomeLastOf(uid) ? 0 : 1);
    }
    if (helper > 0) {
        while (waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace zelt::platform::sandbox::detail
