#include "platform/Sandbox.h"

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
#include <cstring>
#include <fcntl.h>
#include <grp.h>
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

// Kills every process of uid, wherever it went (new session, new process group), from a helper running as uid.
void killAllOf(uid_t uid)
{
    if (uid == 0) {
        return;
    }
    const pid_t helper = fork();
    if (helper == 0) {
        if (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0) {
            _exit(1);
        }
        const timespec pause{0, 1000000};
        for (int round = 0; round < 100 && kill(-1, SIGKILL) == 0; ++round) {
            nanosleep(&pause, nullptr);
        }
        _exit(0);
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
};

std::vector<ProcInfo> processes()
{
    std::vector<ProcInfo> list;
    QDir proc(QStringLiteral("/proc"));
    const QStringList names = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool isPid = false;
        const pid_t pid = name.toInt(&isPid);
        if (!isPid) {
            continue;
        }
        QFile status(QStringLiteral("/proc/") + name + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        ProcInfo info{pid, 0, static_cast<uid_t>(-1), 1, false};
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("PPid:")) {
                info.ppid = line.mid(5).trimmed().toInt();
            } else if (line.startsWith("Uid:")) {
                info.uid = static_cast<uid_t>(line.mid(4).simplified().split(' ').value(0).toUInt());
            } else if (line.startsWith("State:")) {
                info.zombie = line.mid(6).trimmed().startsWith('Z');
            } else if (line.startsWith("Threads:")) {
                info.threads = line.mid(8).trimmed().toInt();
            }
        }
        list.push_back(info);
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

// root and every process below it, with their threads.
std::set<pid_t> tree(pid_t root, const std::vector<ProcInfo> &all, int *threads = nullptr)
{
    std::set<pid_t> below{root};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const ProcInfo &p : all) {
            if (below.count(p.ppid) != 0 && below.insert(p.pid).second) {
                grew = true;
            }
        }
    }
    if (threads) {
        *threads = 0;
        for (const ProcInfo &p : all) {
            if (below.count(p.pid) != 0) {
                *threads += p.threads;
            }
        }
    }
    return below;
}

int tasksBelow(pid_t root)
{
    int threads = 0;
    tree(root, processes(), &threads);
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
        const std::vector<ProcInfo> all = processes();
        std::set<pid_t> now = tree(root, all);
        now.erase(root);
        for (const ProcInfo &p : all) {
            if (p.zombie) {
                now.erase(p.pid);
            }
        }
        if (now.empty()) {
            break;
        }
        for (const pid_t p : now) {
            kill(p, SIGKILL);
        }
        seen.insert(now.begin(), now.end());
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

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void chownTree(const QString &folder, uid_t uid, gid_t gid)
{
    if (lchown(QFile::encodeName(folder).constData(), uid, gid) != 0) {
        return;
    }
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        if (lchown(path.constData(), uid, gid) != 0) {
            continue;
        }
    }
}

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

// Reads the pending change notes of an inotify descriptor; returns how many name a new entry.
int countCreated(int fd)
{
    alignas(inotify_event) char buffer[8192];
    int n = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return n;
        }
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((e->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                ++n;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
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

bool probeNamespaces()
{
    if (bwrapPath().isEmpty()) {
        return false;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return false;
    }
    Request r;
    r.program = QStandardPaths::findExecutable(QStringLiteral("true"));
    r.folder = dir.path();
    if (r.program.isEmpty()) {
        return false;
    }
    const Result result = runWith(r, true);
    return result.ending == Ending::Exited && result.exitCode == 0;
}

// Arguments that make bubblewrap show the program only the system's files (read-only) and its folder.
QStringList bwrapArguments(const QString &folder)
{
    QStringList a{QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
                  QStringLiteral("--new-session"), QStringLiteral("--ro-bind"),
                  QStringLiteral("/usr"),          QStringLiteral("/usr")};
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
    a << QStringLiteral("--dev") << QStringLiteral("/dev") << QStringLiteral("--proc") << QStringLiteral("/proc");
    a << QStringLiteral("--bind") << folder << folder << QStringLiteral("--remount-ro") << QStringLiteral("/");
    a << QStringLiteral("--chdir") << folder << QStringLiteral("--");
    return a;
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
        chownTree(folder, uid, uid);
    }

    ChildPlan plan;
    QStringList argv;
    if (namespaces) {
        plan.program = QFile::encodeName(bwrapPath());
        argv << bwrapPath() << bwrapArguments(folder) << program << request.arguments;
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

    Pipe in, out, err, report;
    if (!in.open() || !out.open() || !err.open() || !report.open()) {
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
        becomeProgram(plan, in.read, out.write, err.write, report.write);
    }
    closeFd(in.read);
    closeFd(out.write);
    closeFd(err.write);
    closeFd(report.write);

    int codes[2] = {0, 0};
    ssize_t got = 0;
    do {
        got = read(report.read, codes, sizeof codes);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof codes)) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        result.failure = stepText(codes[0]) + QStringLiteral("失败：") + QString::fromLocal8Bit(strerror(codes[1]));
        killAllOf(uid);
        if (uid != 0) {
            chownTree(folder, geteuid(), getegid());
        }
        return result;
    }

    // Standard input: written as the program takes it; a program that never reads it just finds it closed.
    fcntl(in.write, F_SETFL, O_NONBLOCK);
    qint64 inputAt = 0;
    if (request.standardInput.isEmpty()) {
        closeFd(in.write);
    }

    // Files appearing or growing in the folder are noticed at once: it is measured right after each change, so a
    // program writing fast overshoots the limit by little. Subfolders are measured with the folder every 100 ms.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0 && inotify_add_watch(watch, plan.folder.constData(), IN_CREATE | IN_MODIFY | IN_MOVED_TO) < 0) {
        closeFd(watch);
    }
    struct WatchGuard {
        int &fd;
        ~WatchGuard() { closeFd(fd); }
    } watchGuard{watch};
    int created = 0;

    enum class Stop { None, Wall, Output, Folder } stop = Stop::None;
    qint64 over = 0;
    qint64 nextCheck = folderCheckEveryMs;
    int mostTasks = 0;
    int status = 0;
    bool ended = false;
    rusage usage{};
    while (!ended) {
        pollfd fds[4];
        nfds_t n = 0;
        bool changed = false;
        if (watch >= 0) {
            fds[n++] = {watch, POLLIN, 0};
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
            if (fds[i].revents == 0) {
                continue;
            }
            if (fds[i].fd == watch) {
                created += countCreated(watch);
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
        if (over > 0) {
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
        if ((changed || due) && (created > limits.files || folderBytes(folder) > limits.fileBytes)) {
            stop = Stop::Folder;
            break;
        }
        if (due) {
            nextCheck = elapsed + folderCheckEveryMs;
            mostTasks = qMax(mostTasks, uid != 0 ? tasksOfUser(uid) : tasksBelow(pid));
        }
        if (elapsed >= limits.wallMs) {
            stop = Stop::Wall;
            break;
        }
    }
    if (!ended) {
        mostTasks = qMax(mostTasks, uid != 0 ? tasksOfUser(uid) : tasksBelow(pid));
        kill(pid, SIGSTOP);
        killBelow(pid);
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    // Whatever the program left running goes with it.
    kill(-pid, SIGKILL);
    killAllOf(uid);
    closeFd(in.write);
    // Output still in the pipes (the program may have printed just before its end).
    drainRest(out.read, result.standardOutput, limits.outputBytes, over);
    drainRest(err.read, result.standardError, limits.outputBytes, over);
    if (over > 0 && stop == Stop::None) {
        stop = Stop::Output;
    }
    result.wallMs = clock.elapsed();
    result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000ll +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    if (uid != 0) {
        chownTree(folder, geteuid(), getegid());
    }

    // bubblewrap passes a signal that ended the program on as the exit status 128 + signal number.
    int signal = 0;
    if (WIFSIGNALED(status)) {
        signal = WTERMSIG(status);
    } else if (namespaces && WIFEXITED(status) && WEXITSTATUS(status) > 128 && WEXITSTATUS(status) <= 128 + 64) {
        signal = WEXITSTATUS(status) - 128;
    }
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
    static const bool namespaces = probeNamespaces();
    return namespaces ? Isolation::Namespaces : Isolation::Limits;
}

void forceIsolation(std::optional<Isolation> isolation)
{
    const std::lock_guard lock(forcedMutex);
    forced = isolation;
}

Result run(const Request &request)
{
    return runWith(request, available() == Isolation::Namespaces);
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
    }
    return {};
}

QString Result::protection() const
{
    QString text = isolation == Isolation::Namespaces ? QStringLiteral("bubblewrap 命名空间隔离与资源限制")
                                                      : QStringLiteral("资源限制与进程组清理（无命名空间隔离）");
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
