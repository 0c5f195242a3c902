#include "platform/ProcessTree.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <set>
#include <unistd.h>
#include <vector>

namespace zelt::platform::sandbox::detail
{

namespace
{

struct ProcInfo {
    pid_t pid;
    pid_t ppid;
    uid_t uid;
    int threads;
    bool zombie;
    bool bwrap; ///< named like bubblewrap's own processes
};

// The status of one process; nullopt when it is gone.
std::optional<ProcInfo> processInfo(const QString &pidName)
{
    bool isPid = false;
    const pid_t pid = pidName.toInt(&isPid);
    QFile status(QStringLiteral("/proc/") + pidName + QStringLiteral("/status"));
    if (!isPid || !status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    ProcInfo info{pid, 0, static_cast<uid_t>(-1), 1, false, false};
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Name:")) {
            info.bwrap = line.mid(5).trimmed() == "bwrap";
        } else if (line.startsWith("PPid:")) {
            info.ppid = line.mid(5).trimmed().toInt();
        } else if (line.startsWith("Uid:")) {
            info.uid = static_cast<uid_t>(line.mid(4).simplified().split(' ').value(0).toUInt());
        } else if (line.startsWith("State:")) {
            info.zombie = line.mid(6).trimmed().startsWith('Z');
        } else if (line.startsWith("Threads:")) {
            info.threads = line.mid(8).trimmed().toInt();
        }
    }
    return info;
}

std::vector<ProcInfo> processes()
{
    std::vector<ProcInfo> list;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (const std::optional<ProcInfo> info = processInfo(name)) {
            list.push_back(*info);
        }
    }
    return list;
}

// The direct children of pid, from the children lists of its threads.
std::vector<pid_t> childrenOfProcess(pid_t pid)
{
    std::vector<pid_t> children;
    const QString taskFolder = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tasks = QDir(taskFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile f(taskFolder + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (!f.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> words = f.readAll().simplified().split(' ');
        for (const QByteArray &w : words) {
            if (!w.isEmpty()) {
                children.push_back(w.toInt());
            }
        }
    }
    return children;
}

// Every process below root (not root itself), found from root down: only the run's processes are looked at.
std::vector<ProcInfo> below(pid_t root)
{
    std::vector<ProcInfo> found;
    std::set<pid_t> seen{root};
    std::vector<pid_t> frontier{root};
    while (!frontier.empty()) {
        const pid_t p = frontier.back();
        frontier.pop_back();
        for (const pid_t c : childrenOfProcess(p)) {
            if (!seen.insert(c).second) {
                continue;
            }
            if (const std::optional<ProcInfo> info = processInfo(QString::number(c))) {
                found.push_back(*info);
                frontier.push_back(c);
            }
        }
    }
    return found;
}

bool gone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

// Threads counted against the process limit of uid.
int tasksOfUser(uid_t uid)
{
    int n = 0;
    for (const ProcInfo &p : processes()) {
        if (p.uid == uid) {
            n += p.threads;
        }
    }
    return n;
}

// Threads of the program's processes below the supervisor root: bubblewrap's own processes between the
// supervisor and the program are not counted.
int programTasks(pid_t root)
{
    const std::vector<ProcInfo> all = below(root);
    std::set<pid_t> helpers{root};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const ProcInfo &p : all) {
            if (p.bwrap && helpers.count(p.ppid) != 0 && helpers.insert(p.pid).second) {
                grew = true;
            }
        }
    }
    int threads = 0;
    for (const ProcInfo &p : all) {
        if (helpers.count(p.pid) == 0 && !p.zombie) {
            threads += p.threads;
        }
    }
    return threads;
}

// Kills everything below root (not root itself), also what it starts meanwhile, and waits until it is gone:
// a process that loses its parent would otherwise be lost from sight, and one in bubblewrap's process
// namespace would otherwise die only some time after bubblewrap.
void killBelow(pid_t root)
{
    std::set<pid_t> seen;
    for (int round = 0; round < 50; ++round) {
        bool any = false;
        for (const ProcInfo &p : below(root)) {
            if (!p.zombie) {
                kill(p.pid, SIGKILL);
                seen.insert(p.pid);
                any = true;
            }
        }
        if (!any) {
            break;
        }
    }
    QElapsedTimer waited;
    waited.start();
    for (const pid_t p : seen) {
        while (!gone(p) && waited.elapsed() < 2000) {
            usleep(1000);
        }
    }
}

// The children of this process, from /proc (a few hundred at most: the process limit holds them); async-signal-safe.
int childrenOf(pid_t self, pid_t *into, int room)
{
    char path[64];
    // "/proc/<pid>/task/<pid>/children", built by hand: snprintf is not async-signal-safe.
    char digits[16];
    int n = 0;
    for (pid_t v = self; v > 0 && n < 15; v /= 10) {
        digits[n++] = static_cast<char>('0' + v % 10);
    }
    int at = 0;
    const auto put = [&](const char *text) {
        while (*text && at < 63) {
            path[at++] = *text++;
        }
    };
    const auto putNumber = [&] {
        for (int k = n - 1; k >= 0 && at < 63; --k) {
            path[at++] = digits[k];
        }
    };
    put("/proc/");
    putNumber();
    put("/task/");
    putNumber();
    put("/children");
    path[at] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char buffer[4096];
    int count = 0;
    long value = -1;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] >= '0' && buffer[i] <= '9') {
                value = (value < 0 ? 0 : value * 10) + (buffer[i] - '0');
            } else if (value >= 0) {
                if (count < room) {
                    into[count++] = static_cast<pid_t>(value);
                }
                value = -1;
            }
        }
    }
    if (value >= 0 && count < room) {
        into[count++] = static_cast<pid_t>(value);
    }
    close(fd);
    return count;
}

} // namespace zelt::platform::sandbox::detail
