#include "platform/Sandbox.h"

#include "platform/BwrapArguments.h"
#include "platform/FolderTree.h"
#include "platform/FolderWatch.h"
#include "platform/Landlock.h"
#include "platform/ProcessState.h"
#include "platform/ProcessTree.h"
#include "platform/SandboxUids.h"
#include "platform/Supervisor.h"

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
#include <limits>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The sandbox's supervision: a run is started (Supervisor.h), watched until it ends or breaks a limit, cleaned up
// (ProcessTree.h, SandboxUids.h) and judged here; bubblewrap's arguments, Landlock and the folder watcher have files
// of their own.
namespace zelt::platform::sandbox
{

namespace
{

using namespace detail;

constexpr int pollStepMs = 20;          // longest wait between two looks at the clock
constexpr int folderCheckEveryMs = 100; // how often the working folder is measured and processes counted

std::mutex forcedMutex;
std::optional<Isolation> forced;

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

// The program to start and its working folder as absolute paths; nullopt (result.failure says why) when either
// is missing.
struct Target {
    QString program;
    QString folder;
};

std::optional<Target> locate(const Request &request, Result &result)
{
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
        return std::nullopt;
    }
    if (!QFileInfo(folder).isDir()) {
        result.failure = QStringLiteral("工作文件夹不存在 ") + request.folder;
        return std::nullopt;
    }
    return Target{program, folder};
}

// What the supervisor and the program are started with: bubblewrap around the program, or the program itself with
// the fallback's own protection (which result notes).
ChildPlan planFor(const Request &request, const Target &target, bool namespaces, uid_t uid, Result &result)
{
    const Limits &limits = request.limits;
    ChildPlan plan;
    plan.grader = getpid();
    QStringList argv;
    if (namespaces) {
        plan.program = QFile::encodeName(bwrapPath());
        argv << bwrapPath() << bwrapArguments(target.folder, limits) << target.program << request.arguments;
        result.noNetwork = true;
        result.tcpBlocked = true;
        result.writeConfined = true;
    } else {
        plan.program = QFile::encodeName(target.program);
        argv << target.program << request.arguments;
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
    plan.folder = QFile::encodeName(target.folder);
    plan.cpu = static_cast<rlim_t>(qMax(1, limits.cpuSeconds));
    plan.memory = static_cast<rlim_t>(limits.memoryBytes);
    plan.fileSize = static_cast<rlim_t>(limits.fileBytes);
    plan.uid = uid;
    plan.niceness = qBound(0, limits.niceness, 19);
    // Root's own processes are never held back by the limit, and without a user of its own a run shares the
    // count with everything else of this user: then the limit is what the user runs already plus the run's share.
    const int others = uid != 0 ? 0 : tasksOfUser(getuid());
    plan.processes = static_cast<rlim_t>(limits.processes + others + (namespaces ? 3 : 0));
    return plan;
}

// A started run: the supervisor, the program, the pipes to them and the clock since the start.
struct Running {
    Pipe in, out, err, report, started;
    pid_t supervisor = -1;
    pid_t program = 0; ///< as the supervisor reported it; 0 when it did not
    QElapsedTimer clock;
};

// Starts the supervisor, which starts the program; false (result.failure says why) when that was not possible.
bool start(Running &run, const ChildPlan &plan, Result &result)
{
    if (!run.in.open() || !run.out.open() || !run.err.open() || !run.report.open() || !run.started.open()) {
        result.failure = QStringLiteral("无法建立管道");
        return false;
    }
    run.clock.start();
    run.supervisor = fork();
    if (run.supervisor < 0) {
        result.failure = QStringLiteral("无法创建进程");
        return false;
    }
    if (run.supervisor == 0) {
        supervise(plan, run.in.read, run.out.write, run.err.write, run.report.write, run.started.write);
    }
    closeFd(run.in.read);
    closeFd(run.out.write);
    closeFd(run.err.write);
    closeFd(run.report.write);
    closeFd(run.started.write);
    while (read(run.started.read, &run.program, sizeof run.program) < 0 && errno == EINTR) {
    }
    return true;
}

// The step the supervisor or the program failed at before the program ran, for people; empty when it started.
QString startFailure(Running &run)
{
    int codes[2] = {0, 0};
    ssize_t got = 0;
    do {
        got = read(run.report.read, codes, sizeof codes);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof codes)) {
        return {};
    }
    return stepText(codes[0]) + QStringLiteral("失败：") + QString::fromLocal8Bit(strerror(codes[1]));
}

// Why the watch stopped a run before it ended by itself.
enum class Stop { None, Wall, Output, Folder, Request };

// What watching a run saw.
struct Watched {
    Stop stop = Stop::None;
    qint64 over = 0;   ///< output bytes past the limit
    int mostTasks = 0; ///< most threads of the program's processes seen at once
    int status = 0;    ///< the supervisor's wait status
    bool ended = false;
    rusage usage{};
};

// Waits up to wait ms for the first of: the supervisor's end, a change in the folder, output, room for input; then
// serves what is ready. True when the folder changed.
bool serveOnce(Running &run, const Request &request, FolderWatch &watch, int exitFd, int wait, qint64 &inputAt,
               Result &result, qint64 &over)
{
    pollfd fds[5];
    nfds_t n = 0;
    bool changed = false;
    if (exitFd >= 0) {
        fds[n++] = {exitFd, POLLIN, 0};
    }
    if (watch.fd() >= 0) {
        fds[n++] = {watch.fd(), POLLIN, 0};
    }
    if (run.out.read >= 0) {
        fds[n++] = {run.out.read, POLLIN, 0};
    }
    if (run.err.read >= 0) {
        fds[n++] = {run.err.read, POLLIN, 0};
    }
    if (run.in.write >= 0) {
        fds[n++] = {run.in.write, POLLOUT, 0};
    }
    if (n > 0) {
        poll(fds, n, wait);
    } else {
        usleep(static_cast<useconds_t>(qMin(wait, 5) * 1000));
    }
    const qint64 room = request.limits.outputBytes;
    for (nfds_t i = 0; i < n; ++i) {
        if (fds[i].revents == 0 || fds[i].fd == exitFd) {
            continue;
        }
        if (fds[i].fd == watch.fd()) {
            watch.drainEvents();
            changed = true;
        } else if (fds[i].fd == run.in.write) {
            const ssize_t w = write(run.in.write, request.standardInput.constData() + inputAt,
                                    static_cast<size_t>(request.standardInput.size() - inputAt));
            if (w > 0) {
                inputAt += w;
            }
            if ((w < 0 && errno != EAGAIN && errno != EINTR) || inputAt >= request.standardInput.size()) {
                closeFd(run.in.write);
            }
        } else if (fds[i].fd == run.out.read) {
            if (!drain(run.out.read, result.standardOutput, room, over)) {
                closeFd(run.out.read);
            }
        } else if (!drain(run.err.read, result.standardError, room, over)) {
            closeFd(run.err.read);
        }
    }
    return changed;
}

// Watches the run until the supervisor ends or a limit or the request stops it: standard input is written as the
// program takes it, output read, the folder measured after each change and every 100 ms, processes counted.
Watched watchRun(Running &run, const Request &request, FolderWatch &watch, Result &result)
{
    const Limits &limits = request.limits;
    Watched w;
    // Standard input: written as the program takes it; a program that never reads it just finds it closed.
    fcntl(run.in.write, F_SETFL, O_NONBLOCK);
    qint64 inputAt = 0;
    if (request.standardInput.isEmpty()) {
        closeFd(run.in.write);
    }
    // Changes anywhere in the folder are noticed at once: it is measured right after each one, so a program
    // writing fast overshoots the limits by little; it is also measured every 100 ms.
    qint64 nextCheck = folderCheckEveryMs;
    // The supervisor's end is an event of its own (the pipes may stay open longer, held by what the program left),
    // so the result is there as soon as the run is over; without it the clock is read every 20 ms.
    struct ExitWatch {
        int fd;
        ~ExitWatch() { closeFd(fd); }
    } exit{static_cast<int>(syscall(SYS_pidfd_open, run.supervisor, 0))};
    while (!w.ended) {
        const qint64 now = run.clock.elapsed();
        const int wait =
            static_cast<int>(std::clamp<qint64>(qMin<qint64>(limits.wallMs, nextCheck) - now, 0, pollStepMs));
        const bool changed = serveOnce(run, request, watch, exit.fd, wait, inputAt, result, w.over);
        if (w.over > 0 && !limits.dropOutputPastLimit) {
            w.stop = Stop::Output;
            break;
        }
        if (wait4(run.supervisor, &w.status, WNOHANG, &w.usage) == run.supervisor) {
            w.ended = true;
            break;
        }
        const qint64 elapsed = run.clock.elapsed();
        const bool due = elapsed >= nextCheck;
        if ((changed || due) && watch.over()) {
            w.stop = Stop::Folder;
            break;
        }
        if (due) {
            nextCheck = elapsed + folderCheckEveryMs;
            w.mostTasks = qMax(w.mostTasks, programTasks(run.supervisor));
        }
        if (elapsed >= limits.wallMs) {
            w.stop = Stop::Wall;
            break;
        }
        if (request.stop && request.stop->load()) {
            w.stop = Stop::Request;
            break;
        }
    }
    return w;
}

// After the watch: ends what still runs, reads the output that is left, measures the folder a last time and gives
// the folder back to this process's user.
void finish(Running &run, Watched &w, const Request &request, FolderWatch &watch, uid_t uid, const QString &folder,
            Result &result)
{
    const Limits &limits = request.limits;
    if (!w.ended) {
        w.mostTasks = qMax(w.mostTasks, programTasks(run.supervisor));
        endSupervisor(run.supervisor, run.program, w.status, w.usage);
    }
    // Whatever the program left running goes with it, unless the supervisor saw to that as it ended.
    char swept = 0;
    fcntl(run.started.read, F_SETFL, O_NONBLOCK);
    if (!w.ended || read(run.started.read, &swept, 1) != 1 || swept != 1) {
        killAllOf(uid);
    }
    closeFd(run.in.write);
    // Output still in the pipes (the program may have printed just before its end).
    drainRest(run.out.read, result.standardOutput, limits.outputBytes, w.over);
    drainRest(run.err.read, result.standardError, limits.outputBytes, w.over);
    if (w.over > 0 && w.stop == Stop::None && !limits.dropOutputPastLimit) {
        w.stop = Stop::Output;
    }
    result.outputDropped = w.over;
    // The program may have written past the limits just before its end.
    if (w.stop == Stop::None && watch.over()) {
        w.stop = Stop::Folder;
    }
    result.wallMs = run.clock.elapsed();
    result.cpuMs = (w.usage.ru_utime.tv_sec + w.usage.ru_stime.tv_sec) * 1000ll +
                   (w.usage.ru_utime.tv_usec + w.usage.ru_stime.tv_usec) / 1000;
    if (uid != 0) {
        platform::chownTree(folder, geteuid(), getegid(), std::numeric_limits<int>::max());
    }
}

// How the run ended, from why the watch stopped it and how the supervisor ended.
void judge(const Watched &w, bool namespaces, const Limits &limits, Result &result)
{
    // The supervisor ends as the program did; bubblewrap passes a signal that ended the program on as the exit
    // status 128 + signal number.
    int signal = 0;
    if (WIFSIGNALED(w.status)) {
        signal = WTERMSIG(w.status);
    } else if (namespaces && WIFEXITED(w.status) && WEXITSTATUS(w.status) > 128 && WEXITSTATUS(w.status) <= 128 + 64) {
        signal = WEXITSTATUS(w.status) - 128;
    }
    // The process limit holds the program at the limit: reaching it is what a program that keeps starting
    // processes does (its own processes only: the supervisor and bubblewrap's are not counted).
    const bool processLimitReached = w.mostTasks >= limits.processes;
    switch (w.stop) {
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
            result.exitCode = WEXITSTATUS(w.status);
        }
        break;
    }
    if (result.ending != Ending::Exited && result.ending != Ending::Signalled) {
        result.signal = 0;
    }
}

Result runWith(const Request &request, bool namespaces)
{
    Result result;
    result.isolation = namespaces ? Isolation::Namespaces : Isolation::Limits;
    const std::optional<Target> target = locate(request, result);
    if (!target) {
        return result;
    }
    const uid_t uid = takeUid();
    struct UidGuard {
        uid_t uid;
        ~UidGuard() { releaseUid(uid); }
    } uidGuard{uid};
    result.ownUser = uid != 0;
    if (uid != 0) {
        platform::chownTree(target->folder, uid, uid);
    }
    const ChildPlan plan = planFor(request, *target, namespaces, uid, result);

    FolderWatch watch(target->folder, request.limits);
    Running run;
    if (!start(run, plan, result)) {
        return result;
    }
    if (const QString failed = startFailure(run); !failed.isEmpty()) {
        int ignored = 0;
        rusage unused{};
        endSupervisor(run.supervisor, run.program, ignored, unused);
        result.failure = failed;
        killAllOf(uid);
        if (uid != 0) {
            platform::chownTree(target->folder, geteuid(), getegid());
        }
        return result;
    }
    Watched watched = watchRun(run, request, watch, result);
    finish(run, watched, request, watch, uid, target->folder, result);
    judge(watched, namespaces, request.limits, result);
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

} // namespace zelt::platform::sandbox
