#include "platform/Sandbox.h"

#include "platform/FolderTree.h"
#include "platform/ProcessState.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <limits>
#include <linux/landlock.h>
#include <mutex>
#include <poll.h>
#include <random>
#include <sched.h>
#include <set>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelt::sandbox
{

namespace
{

constexpr int pollStepMs = 20;          // longest wait between two looks at the clock
constexpr int folderCheckEveryMs = 100; // how often the working folder is measured and processes counted
constexpr int openFilesLimit = 64;

std::mutex forcedMutex;
std::optional<Isolation> forced;

// ---- the user id a run gets when this process is root -------------------------------------------------------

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

// ---- /proc ----------------------------------------------------------------------------------------------------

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

// ---- what this machine offers --------------------------------------------------------------------------------

QString bwrapPath()
{
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    return path;
}

// Deepest folder level the watcher measures: a program nesting deeper is stopped (each level is an entry of
// the folder limit anyway).
constexpr int deepestLevel = 200;

// ---- Landlock: confines writing to the working folder without namespaces or privileges -------------------------

// The kernel's ruleset description; later kernels added fields at the end, the size passed tells which exist.
struct RulesetAttr {
    quint64 handledAccessFs;
    quint64 handledAccessNet;
    quint64 scoped;
};

constexpr quint64 fsTruncate = 1ull << 14; // third version
constexpr quint64 fsIoctlDev = 1ull << 15; // fifth version
constexpr quint64 netBindTcp = 1ull << 0;  // fourth version
constexpr quint64 netConnectTcp = 1ull << 1;
constexpr quint64 scopeAbstractUnix = 1ull << 0; // sixth version
constexpr quint64 scopeSignal = 1ull << 1;

int landlockVersion()
{
    static const int version = [] {
        const long v = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
        return v < 0 ? 0 : static_cast<int>(v);
    }();
    return version;
}

// Everything that changes the file system; reading and running stay allowed everywhere.
quint64 landlockWriteRights(int version)
{
    quint64 rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                     LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                     LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                     LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (version >= 2) {
        rights |= LANDLOCK_ACCESS_FS_REFER;
    }
    if (version >= 3) {
        rights |= fsTruncate;
    }
    if (version >= 5) {
        rights |= fsIoctlDev;
    }
    return rights;
}

// In the child: from now on only the folder (and /dev/null) can be written, no TCP connection can be made and
// no process outside can be signalled, as far as the kernel's Landlock version allows. False on failure.
bool confineWrites(const char *folder, int version)
{
    RulesetAttr attr{landlockWriteRights(version), 0, 0};
    size_t size = sizeof(quint64);
    if (version >= 4) {
        attr.handledAccessNet = netBindTcp | netConnectTcp;
        size = 2 * sizeof(quint64);
    }
    if (version >= 6) {
        attr.scoped = scopeAbstractUnix | scopeSignal;
        size = sizeof attr;
    }
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) {
        return false;
    }
    bool ok = true;
    const struct {
        const char *path;
        quint64 rights;
    } allowed[] = {{folder, attr.handledAccessFs},
                   {"/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE | (version >= 3 ? fsTruncate : 0)}};
    for (const auto &a : allowed) {
        const int fd = open(a.path, O_PATH | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            break;
        }
        landlock_path_beneath_attr beneath{};
        beneath.allowed_access = a.rights;
        beneath.parent_fd = fd;
        ok = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
        close(fd);
        if (!ok) {
            break;
        }
    }
    ok = ok && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(ruleset);
    return ok;
}

// Everything a child needs between fork and exec, prepared beforehand (no allocation after fork).
struct ChildPlan {
    std::vector<QByteArray> argvStore, envStore;
    std::vector<char *> argv, envp;
    QByteArray program;
    QByteArray folder;
    rlim_t cpu = 0, memory = 0, fileSize = 0, processes = 0;
    uid_t uid = 0; ///< 0: keep the user
    int niceness = 0;
    bool cutNetwork = false;
    bool noNewPrivileges = false;
    int landlock = 0; ///< Landlock version to confine writing with; 0: none
    pid_t grader = 0; ///< the process that runs the sandbox
};

void seal(ChildPlan &plan)
{
    plan.argv.clear();
    for (QByteArray &a : plan.argvStore) {
        plan.argv.push_back(a.data());
    }
    plan.argv.push_back(nullptr);
    plan.envp.clear();
    for (QByteArray &e : plan.envStore) {
        plan.envp.push_back(e.data());
    }
    plan.envp.push_back(nullptr);
}

[[noreturn]] void childFail(int reportFd, int step)
{
    const int codes[2] = {step, errno};
    if (write(reportFd, codes, sizeof codes) < 0) {
        _exit(127);
    }
    _exit(127);
}

// In the child after fork: only async-signal-safe calls from here to exec.
[[noreturn]] void becomeProgram(const ChildPlan &plan, int in, int out, int errFd, int reportFd)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (setsid() < 0) {
        childFail(reportFd, 1);
    }
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(errFd, 2) < 0) {
        childFail(reportFd, 2);
    }
    if (reportFd > 3) {
        close_range(3, static_cast<unsigned>(reportFd) - 1, 0);
    }
    close_range(static_cast<unsigned>(reportFd) + 1, ~0u, 0);
    if (plan.niceness > 0 && setpriority(PRIO_PROCESS, 0, plan.niceness) != 0) {
        childFail(reportFd, 4);
    }
    if (plan.cutNetwork && unshare(CLONE_NEWNET) != 0) {
        childFail(reportFd, 3);
    }
    const rlimit cpu{plan.cpu, plan.cpu + 1};
    const rlimit memory{plan.memory, plan.memory};
    const rlimit fileSize{plan.fileSize, plan.fileSize};
    const rlimit procs{plan.processes, plan.processes};
    const rlimit files{openFilesLimit, openFilesLimit};
    const rlimit core{0, 0};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_AS, &memory) != 0 ||
        setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || setrlimit(RLIMIT_NOFILE, &files) != 0 ||
        setrlimit(RLIMIT_CORE, &core) != 0) {
        childFail(reportFd, 4);
    }
    if (plan.uid != 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(plan.uid, plan.uid, plan.uid) != 0 ||
            setresuid(plan.uid, plan.uid, plan.uid) != 0) {
            childFail(reportFd, 5);
        }
    }
    // After the user change: the limit is checked against the user the processes belong to.
    if (setrlimit(RLIMIT_NPROC, &procs) != 0) {
        childFail(reportFd, 4);
    }
    if (plan.noNewPrivileges && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        childFail(reportFd, 6);
    }
    if (plan.landlock > 0 && !confineWrites(plan.folder.constData(), plan.landlock)) {
        childFail(reportFd, 9);
    }
    if (chdir(plan.folder.constData()) != 0) {
        childFail(reportFd, 7);
    }
    execve(plan.program.constData(), plan.argv.data(), plan.envp.data());
    childFail(reportFd, 8);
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

// The supervisor, between the sandbox and the program: a subreaper, so that every process the program leaves
// behind (also double-forked, also in a session of its own) becomes its child and is killed when the program
// ends; it then ends as the program did. Runs after fork: async-signal-safe calls only.
[[noreturn]] void supervise(const ChildPlan &plan, int in, int out, int errFd, int reportFd, int startedFd)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setsid() < 0 || prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || getppid() != plan.grader) {
        childFail(reportFd, 10);
    }
    // vfork: this process stands still until the program has started (or failed to), and nothing of its memory is
    // copied for a child that is about to run another program.
    const pid_t program = vfork();
    if (program < 0) {
        childFail(reportFd, 10);
    }
    if (program == 0) {
        becomeProgram(plan, in, out, errFd, reportFd);
    }
    // The sandbox learns the program's process number, so that it can stop the program at once.
    if (write(startedFd, &program, sizeof program) < 0) {
        kill(program, SIGKILL);
    }
    // Nothing else of the sandbox's stays open here: the pipes end when the program's processes are gone, and the
    // pipes of other runs started meanwhile are not held.
    if (startedFd > 0) {
        close_range(0, static_cast<unsigned>(startedFd) - 1, 0);
    }
    close_range(static_cast<unsigned>(startedFd) + 1, ~0u, 0);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever is left goes: each round kills the children there are; their orphans come here in turn.
    const timespec pause{0, 2000000};
    bool left = true;
    while (left) {
        pid_t children[512];
        const int n = childrenOf(getpid(), children, 512);
        for (int i = 0; i < n; ++i) {
            kill(children[i], SIGKILL);
        }
        bool reaped = false;
        for (;;) {
            const pid_t w = waitpid(-1, nullptr, WNOHANG);
            if (w > 0) {
                reaped = true;
                continue;
            }
            if (w < 0 && errno == EINTR) {
                continue;
            }
            left = !(w < 0 && errno == ECHILD && n == 0);
            break;
        }
        if (left && !reaped) {
            nanosleep(&pause, nullptr);
        }
    }
    // With a user of its own, the run's user keeps no process anywhere either (what escaped this process's
    // care): done here, the sandbox is told so and need not start a helper for it.
    if (plan.uid != 0 && becomeLastOf(plan.uid)) {
        const char swept = 1;
        while (write(startedFd, &swept, 1) < 0 && errno == EINTR) {
        }
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
        signal(sig, SIG_DFL);
        kill(getpid(), sig);
        _exit(128 + sig);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

QString stepText(int step)
{
    switch (step) {
    case 1:
        return QStringLiteral("新建进程组");
    case 2:
        return QStringLiteral("连接输入输出");
    case 3:
        return QStringLiteral("断开网络");
    case 4:
        return QStringLiteral("设置资源限制");
    case 5:
        return QStringLiteral("切换用户");
    case 6:
        return QStringLiteral("禁止提权");
    case 7:
        return QStringLiteral("进入工作文件夹");
    case 9:
        return QStringLiteral("限制写入范围");
    case 10:
        return QStringLiteral("建立监管进程");
    default:
        return QStringLiteral("启动程序");
    }
}

void closeFd(int &fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        read = fds[0];
        write = fds[1];
        return true;
    }
    ~Pipe()
    {
        closeFd(read);
        closeFd(write);
    }
};

// Reads what is available; returns false at end of file. Bytes beyond room are dropped and counted in over.
bool drain(int fd, QByteArray &into, qint64 room, qint64 &over)
{
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) {
        return false;
    }
    if (n < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    const qint64 fits = std::clamp<qint64>(room - into.size(), 0, static_cast<qint64>(n));
    into.append(buffer, fits);
    over += n - fits;
    return true;
}

// Reads what is left without waiting (a process that escaped the cleanup may still hold the pipe), then closes.
void drainRest(int &fd, QByteArray &into, qint64 room, qint64 &over)
{
    if (fd < 0) {
        return;
    }
    fcntl(fd, F_SETFL, O_NONBLOCK);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const qint64 fits = std::clamp<qint64>(room - into.size(), 0, static_cast<qint64>(n));
            into.append(buffer, fits);
            over += n - fits;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    closeFd(fd);
}

// Can a child of this process cut itself off the network (a network namespace without bubblewrap)?
bool canCutNetwork()
{
    static const bool can = [] {
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(unshare(CLONE_NEWNET) == 0 ? 0 : 1);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) {
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return can;
}

Result runWith(const Request &request, bool namespaces);

// Whether bubblewrap can isolate programs here, and if not why (English); probed once.
struct Probe {
    bool works = false;
    QString problem;
};

Probe probeNamespaces()
{
    if (bwrapPath().isEmpty()) {
        return {false, QStringLiteral("bubblewrap (bwrap) is not installed or not on PATH; install the Debian package "
                                      "bubblewrap")};
    }
    QTemporaryDir dir;
    Request r;
    r.program = QStandardPaths::findExecutable(QStringLiteral("true"));
    r.folder = dir.path();
    if (!dir.isValid() || r.program.isEmpty()) {
        return {false, QStringLiteral("no temporary folder or no true program to try bubblewrap with")};
    }
    const Result result = runWith(r, true);
    if (result.ending == Ending::Exited && result.exitCode == 0) {
        return {true, {}};
    }
    QString said = QString::fromLocal8Bit(result.standardError).trimmed();
    if (said.isEmpty()) {
        said = result.failure.isEmpty() ? endingName(result.ending) : result.failure;
    }
    return {false, QStringLiteral("bubblewrap cannot create its namespaces here (") + said +
                       QStringLiteral("); allow unprivileged user namespaces (sysctl user.max_user_namespaces=10000, "
                                      "and kernel.unprivileged_userns_clone=1 or "
                                      "kernel.apparmor_restrict_unprivileged_userns=0 where the kernel has them)")};
}

const Probe &probe()
{
    static const Probe result = probeNamespaces();
    return result;
}

// Arguments that make bubblewrap show the program only the system's programs, libraries and headers
// (read-only), a small private /tmp and /dev/shm, and its folder: no /etc beyond the loader's cache, no
// /usr/share (where an installed question bank lies), no /home, /run or any socket.
QStringList bwrapArguments(const QString &folder, const Limits &limits)
{
    QStringList a{QStringLiteral("--unshare-all"),
                  QStringLiteral("--unshare-user"),
                  QStringLiteral("--disable-userns"),
                  QStringLiteral("--die-with-parent"),
                  QStringLiteral("--new-session"),
                  QStringLiteral("--cap-drop"),
                  QStringLiteral("ALL")};
    for (const char *sub : {"bin", "sbin", "lib", "lib32", "lib64", "libx32", "libexec", "include"}) {
        const QString path = QStringLiteral("/usr/") + QLatin1String(sub);
        if (QFileInfo(path).isDir()) {
            a << QStringLiteral("--ro-bind") << path << path;
        }
    }
    for (const char *top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
        const QString path = QString::fromLatin1(top);
        const QFileInfo info(path);
        if (info.isSymLink()) {
            a << QStringLiteral("--symlink") << info.symLinkTarget() << path;
        } else if (info.isDir()) {
            a << QStringLiteral("--ro-bind") << path << path;
        }
    }
    a << QStringLiteral("--ro-bind-try") << QStringLiteral("/etc/ld.so.cache") << QStringLiteral("/etc/ld.so.cache");
    a << QStringLiteral("--ro-bind-try") << QStringLiteral("/etc/alternatives") << QStringLiteral("/etc/alternatives");
    // /dev holds the usual devices on a file system that cannot be written; the shared-memory folder and /tmp
    // are file systems of their own, each no larger than the working folder may grow.
    const QString size = QString::number(qMax<qint64>(limits.fileBytes, 4096));
    a << QStringLiteral("--dev") << QStringLiteral("/dev") << QStringLiteral("--remount-ro") << QStringLiteral("/dev");
    for (const char *tmp : {"/dev/shm", "/tmp"}) {
        a << QStringLiteral("--perms") << QStringLiteral("1777") << QStringLiteral("--size") << size
          << QStringLiteral("--tmpfs") << QString::fromLatin1(tmp);
    }
    a << QStringLiteral("--proc") << QStringLiteral("/proc");
    a << QStringLiteral("--bind") << folder << folder << QStringLiteral("--remount-ro") << QStringLiteral("/");
    a << QStringLiteral("--chdir") << folder << QStringLiteral("--");
    return a;
}

// The working folder as the watcher sees it: measured at every depth, every folder in it watched for changes.
class FolderWatch
{
  public:
    FolderWatch(const QString &folder, const Limits &limits)
        : m_folder(folder), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_files(qMax(0, limits.files)),
          m_maxBytes(std::numeric_limits<qint64>::max())
    {
        m_maxEntries = measure(std::numeric_limits<qint64>::max()).entries + m_files;
        m_maxBytes = limits.fileBytes;
    }
    ~FolderWatch() { closeFd(m_fd); }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    int fd() const { return m_fd; }

    /// Reads the pending change notes and counts the entries they name as created.
    void drainEvents()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = m_fd >= 0 ? ::read(m_fd, buffer, sizeof buffer) : -1;
            if (got <= 0) {
                return;
            }
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                if ((e->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                    ++m_created;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

    /// True when the program created more entries than allowed (counted as they appear, which needs no walk), or
    /// the folder holds more bytes or entries than allowed at any depth, or could not be measured to the end.
    bool over() { return m_created > m_files || !measure(m_maxEntries).complete; }

  private:
    platform::TreeSize measure(qint64 maxEntries)
    {
        return platform::measureTree(m_folder, maxEntries, m_maxBytes, deepestLevel, [this](int folderFd) {
            if (m_fd >= 0) {
                char path[64];
                std::snprintf(path, sizeof path, "/proc/self/fd/%d", folderFd);
                inotify_add_watch(m_fd, path, IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_ATTRIB);
            }
        });
    }

    QString m_folder;
    int m_fd;
    qint64 m_files;
    qint64 m_maxBytes;
    qint64 m_maxEntries = 0;
    qint64 m_created = 0;
};

// Stops the run: the program (and, with bubblewrap, everything in its namespace) at once, then whatever is left
// below the supervisor; waits for the supervisor, which ends when all of it is gone.
void endSupervisor(pid_t pid, pid_t program, int &status, rusage &usage)
{
    if (program > 0) {
        kill(-program, SIGKILL); // the program's own session and group
        kill(program, SIGKILL);
    }
    killBelow(pid);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const pid_t w = wait4(pid, &status, WNOHANG, &usage);
        if (w == pid || (w < 0 && errno != EINTR)) {
            return;
        }
        if (waited.elapsed() > 2000) {
            kill(pid, SIGKILL);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            return;
        }
        usleep(2000);
    }
}

Result runWith(const Request &request, bool namespaces)
{
    Result result;
    result.isolation = namespaces ? Isolation::Namespaces : Isolation::Limits;
    const Limits &limits = request.limits;

    QString program = request.program;
    if (!program.contains(QLatin1Char('/'))) {
        program = QStandardPaths::findExecutable(program);
    }
    // The file itself, not a link to it: the link may lie where the run's own user cannot look.
    if (const QString real = QFileInfo(program).canonicalFilePath(); !real.isEmpty()) {
        program = real;
    }
    const QString folder = QFileInfo(request.folder).absoluteFilePath();
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        result.failure = QStringLiteral("找不到程序 ") + request.program;
        return result;
    }
    if (!QFileInfo(folder).isDir()) {
        result.failure = QStringLiteral("工作文件夹不存在 ") + request.folder;
        return result;
    }

    const uid_t uid = takeUid();
    struct UidGuard {
        uid_t uid;
        ~UidGuard() { releaseUid(uid); }
    } uidGuard{uid};
    result.ownUser = uid != 0;
    if (uid != 0) {
        platform::chownTree(folder, uid, uid);
    }

    ChildPlan plan;
    plan.grader = getpid();
    QStringList argv;
    if (namespaces) {
        plan.program = QFile::encodeName(bwrapPath());
        argv << bwrapPath() << bwrapArguments(folder, limits) << program << request.arguments;
        result.noNetwork = true;
        result.tcpBlocked = true;
        result.writeConfined = true;
    } else {
        plan.program = QFile::encodeName(program);
        argv << program << request.arguments;
        plan.cutNetwork = canCutNetwork();
        plan.noNewPrivileges = true;
        plan.landlock = landlockVersion();
        result.noNetwork = plan.cutNetwork;
        result.tcpBlocked = plan.cutNetwork || plan.landlock >= 4;
        result.writeConfined = plan.landlock > 0;
    }
    for (const QString &a : std::as_const(argv)) {
        plan.argvStore.push_back(QFile::encodeName(a));
    }
    bool havePath = false;
    for (const QString &e : request.environment) {
        havePath = havePath || e.startsWith(QLatin1String("PATH="));
        plan.envStore.push_back(e.toLocal8Bit());
    }
    if (!havePath) {
        plan.envStore.push_back(QByteArrayLiteral("PATH=/usr/bin:/bin"));
    }
    seal(plan);
    plan.folder = QFile::encodeName(folder);
    plan.cpu = static_cast<rlim_t>(qMax(1, limits.cpuSeconds));
    plan.memory = static_cast<rlim_t>(limits.memoryBytes);
    plan.fileSize = static_cast<rlim_t>(limits.fileBytes);
    plan.uid = uid;
    plan.niceness = qBound(0, limits.niceness, 19);
    // Root's own processes are never held back by the limit, and without a user of its own a run shares the
    // count with everything else of this user: then the limit is what the user runs already plus the run's share.
    const int others = uid != 0 ? 0 : tasksOfUser(getuid());
    plan.processes = static_cast<rlim_t>(limits.processes + others + (namespaces ? 3 : 0));

    FolderWatch watch(folder, limits);
    Pipe in, out, err, report, started;
    if (!in.open() || !out.open() || !err.open() || !report.open() || !started.open()) {
        result.failure = QStringLiteral("无法建立管道");
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid < 0) {
        result.failure = QStringLiteral("无法创建进程");
        return result;
    }
    if (pid == 0) {
        supervise(plan, in.read, out.write, err.write, report.write, started.write);
    }
    closeFd(in.read);
    closeFd(out.write);
    closeFd(err.write);
    closeFd(report.write);
    closeFd(started.write);
    pid_t programPid = 0;
    while (read(started.read, &programPid, sizeof programPid) < 0 && errno == EINTR) {
    }

    int codes[2] = {0, 0};
    ssize_t got = 0;
    do {
        got = read(report.read, codes, sizeof codes);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof codes)) {
        int ignored = 0;
        rusage unused{};
        endSupervisor(pid, programPid, ignored, unused);
        result.failure = stepText(codes[0]) + QStringLiteral("失败：") + QString::fromLocal8Bit(strerror(codes[1]));
        killAllOf(uid);
        if (uid != 0) {
            platform::chownTree(folder, geteuid(), getegid());
        }
        return result;
    }

    // Standard input: written as the program takes it; a program that never reads it just finds it closed.
    fcntl(in.write, F_SETFL, O_NONBLOCK);
    qint64 inputAt = 0;
    if (request.standardInput.isEmpty()) {
        closeFd(in.write);
    }

    // Changes anywhere in the folder are noticed at once: it is measured right after each one, so a program
    // writing fast overshoots the limits by little; it is also measured every 100 ms.
    enum class Stop { None, Wall, Output, Folder, Request } stop = Stop::None;
    qint64 over = 0;
    qint64 nextCheck = folderCheckEveryMs;
    int mostTasks = 0;
    int status = 0;
    bool ended = false;
    rusage usage{};
    // The supervisor's end is an event of its own (the pipes may stay open longer, held by what the program left),
    // so the result is there as soon as the run is over; without it the clock is read every 20 ms.
    struct ExitWatch {
        int fd;
        ~ExitWatch() { closeFd(fd); }
    } exit{static_cast<int>(syscall(SYS_pidfd_open, pid, 0))};
    while (!ended) {
        pollfd fds[5];
        nfds_t n = 0;
        bool changed = false;
        if (exit.fd >= 0) {
            fds[n++] = {exit.fd, POLLIN, 0};
        }
        if (watch.fd() >= 0) {
            fds[n++] = {watch.fd(), POLLIN, 0};
        }
        if (out.read >= 0) {
            fds[n++] = {out.read, POLLIN, 0};
        }
        if (err.read >= 0) {
            fds[n++] = {err.read, POLLIN, 0};
        }
        if (in.write >= 0) {
            fds[n++] = {in.write, POLLOUT, 0};
        }
        const qint64 now = clock.elapsed();
        const int wait =
            static_cast<int>(std::clamp<qint64>(qMin<qint64>(limits.wallMs, nextCheck) - now, 0, pollStepMs));
        if (n > 0) {
            poll(fds, n, wait);
        } else {
            usleep(static_cast<useconds_t>(qMin(wait, 5) * 1000));
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0 || fds[i].fd == exit.fd) {
                continue;
            }
            if (fds[i].fd == watch.fd()) {
                watch.drainEvents();
                changed = true;
            } else if (fds[i].fd == in.write) {
                const ssize_t w = write(in.write, request.standardInput.constData() + inputAt,
                                        static_cast<size_t>(request.standardInput.size() - inputAt));
                if (w > 0) {
                    inputAt += w;
                }
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || inputAt >= request.standardInput.size()) {
                    closeFd(in.write);
                }
            } else if (fds[i].fd == out.read) {
                if (!drain(out.read, result.standardOutput, limits.outputBytes, over)) {
                    closeFd(out.read);
                }
            } else if (!drain(err.read, result.standardError, limits.outputBytes, over)) {
                closeFd(err.read);
            }
        }
        if (over > 0 && !limits.dropOutputPastLimit) {
            stop = Stop::Output;
            break;
        }
        const pid_t w = wait4(pid, &status, WNOHANG, &usage);
        if (w == pid) {
            ended = true;
            break;
        }
        const qint64 elapsed = clock.elapsed();
        const bool due = elapsed >= nextCheck;
        if ((changed || due) && watch.over()) {
            stop = Stop::Folder;
            break;
        }
        if (due) {
            nextCheck = elapsed + folderCheckEveryMs;
            mostTasks = qMax(mostTasks, programTasks(pid));
        }
        if (elapsed >= limits.wallMs) {
            stop = Stop::Wall;
            break;
        }
        if (request.stop && request.stop->load()) {
            stop = Stop::Request;
            break;
        }
    }
    if (!ended) {
        mostTasks = qMax(mostTasks, programTasks(pid));
        endSupervisor(pid, programPid, status, usage);
    }
    // Whatever the program left running goes with it, unless the supervisor saw to that as it ended.
    char swept = 0;
    fcntl(started.read, F_SETFL, O_NONBLOCK);
    if (!ended || read(started.read, &swept, 1) != 1 || swept != 1) {
        killAllOf(uid);
    }
    closeFd(in.write);
    // Output still in the pipes (the program may have printed just before its end).
    drainRest(out.read, result.standardOutput, limits.outputBytes, over);
    drainRest(err.read, result.standardError, limits.outputBytes, over);
    if (over > 0 && stop == Stop::None && !limits.dropOutputPastLimit) {
        stop = Stop::Output;
    }
    result.outputDropped = over;
    // The program may have written past the limits just before its end.
    if (stop == Stop::None && watch.over()) {
        stop = Stop::Folder;
    }
    result.wallMs = clock.elapsed();
    result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000ll +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    if (uid != 0) {
        platform::chownTree(folder, geteuid(), getegid(), std::numeric_limits<int>::max());
    }

    // The supervisor ends as the program did; bubblewrap passes a signal that ended the program on as the exit
    // status 128 + signal number.
    int signal = 0;
    if (WIFSIGNALED(status)) {
        signal = WTERMSIG(status);
    } else if (namespaces && WIFEXITED(status) && WEXITSTATUS(status) > 128 && WEXITSTATUS(status) <= 128 + 64) {
        signal = WEXITSTATUS(status) - 128;
    }
    // The process limit holds the program at the limit: reaching it is what a program that keeps starting
    // processes does (its own processes only: the supervisor and bubblewrap's are not counted).
    const bool processLimitReached = mostTasks >= limits.processes;
    switch (stop) {
    case Stop::Wall:
        result.ending = processLimitReached ? Ending::Processes : Ending::WallTime;
        break;
    case Stop::Output:
        result.ending = Ending::Output;
        break;
    case Stop::Folder:
        result.ending = Ending::FileSize;
        break;
    case Stop::Request:
        result.ending = Ending::Stopped;
        break;
    case Stop::None:
        if (signal == SIGXFSZ) {
            result.ending = Ending::FileSize;
        } else if (signal == SIGXCPU || (signal == SIGKILL && result.cpuMs >= limits.cpuSeconds * 1000ll)) {
            result.ending = processLimitReached ? Ending::Processes : Ending::CpuTime;
        } else if (signal != 0) {
            result.ending = Ending::Signalled;
            result.signal = signal;
        } else {
            result.ending = Ending::Exited;
            result.exitCode = WEXITSTATUS(status);
        }
        break;
    }
    if (result.ending != Ending::Exited && result.ending != Ending::Signalled) {
        result.signal = 0;
    }
    return result;
}

} // namespace

Isolation available()
{
    {
        const std::lock_guard lock(forcedMutex);
        if (forced == Isolation::Limits) {
            return Isolation::Limits;
        }
    }
    return probe().works ? Isolation::Namespaces : Isolation::Limits;
}

QString isolationProblem()
{
    {
        const std::lock_guard lock(forcedMutex);
        if (forced == Isolation::Limits) {
            return QStringLiteral("isolation switched off for a test");
        }
    }
    return probe().problem;
}

void forceIsolation(std::optional<Isolation> isolation)
{
    const std::lock_guard lock(forcedMutex);
    forced = isolation;
}

Result run(const Request &request)
{
    if (available() == Isolation::Namespaces) {
        return runWith(request, true);
    }
    if (request.unisolatedAllowed) {
        return runWith(request, false);
    }
    Result refused;
    refused.failure = QStringLiteral("没有可用的 bubblewrap 隔离，不运行未经隔离的程序（") + isolationProblem() +
                      QStringLiteral("）");
    return refused;
}

QString endingName(Ending ending)
{
    switch (ending) {
    case Ending::Exited:
        return QStringLiteral("exited");
    case Ending::Signalled:
        return QStringLiteral("crashed");
    case Ending::WallTime:
        return QStringLiteral("timeout");
    case Ending::CpuTime:
        return QStringLiteral("cpu-time");
    case Ending::FileSize:
        return QStringLiteral("file-size");
    case Ending::Output:
        return QStringLiteral("output");
    case Ending::Processes:
        return QStringLiteral("processes");
    case Ending::NotStarted:
        return QStringLiteral("not-started");
    case Ending::Stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

QString Result::reason(const Limits &limits) const
{
    switch (ending) {
    case Ending::Exited:
        return {};
    case Ending::Signalled:
        return QStringLiteral("程序异常终止（信号 %1：%2）").arg(signal).arg(QString::fromLocal8Bit(strsignal(signal)));
    case Ending::WallTime:
        return QStringLiteral("程序运行超时（超过 %1 秒），已被终止").arg(limits.wallMs / 1000.0);
    case Ending::CpuTime:
        return QStringLiteral("程序占用处理器时间超过 %1 秒，已被终止").arg(limits.cpuSeconds);
    case Ending::FileSize:
        return QStringLiteral("程序写入的文件超过限制（共 %1 字节、%2 个文件），已被终止")
            .arg(limits.fileBytes)
            .arg(limits.files);
    case Ending::Output:
        return QStringLiteral("程序输出超过 %1 字节，已被终止").arg(limits.outputBytes);
    case Ending::Processes:
        return QStringLiteral("程序不断创建新进程（超过 %1 个），已被终止").arg(limits.processes);
    case Ending::NotStarted:
        return QStringLiteral("程序未能启动：") + failure;
    case Ending::Stopped:
        return QStringLiteral("程序已被停止");
    }
    return {};
}

QString Result::protection() const
{
    QString text =
        isolation == Isolation::Namespaces
            ? QStringLiteral("bubblewrap 命名空间隔离（独立的挂载、进程、网络、IPC 与用户命名空间，只读的系统"
                             "文件）与资源限制；本机未使用 cgroup，内存按进程限制")
            : QStringLiteral("未经隔离运行（没有 bubblewrap 命名空间）：只有资源限制与进程清理");
    if (ownUser) {
        text += QStringLiteral("，独立用户");
    }
    if (isolation == Isolation::Limits) {
        text += writeConfined ? QStringLiteral("，Landlock 只允许写工作文件夹") : QStringLiteral("，未能限制写入范围");
    }
    if (!noNetwork) {
        text += tcpBlocked ? QStringLiteral("，仅阻止 TCP 连接") : QStringLiteral("，未断开网络");
    }
    return text;
}

namespace
{
const ProcessStore forcedIsolation([] { forceIsolation(std::nullopt); });
} // namespace

} // namespace zelt::sandbox
