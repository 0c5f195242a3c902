#include "platform/Supervisor.h"

#include "platform/Landlock.h"
#include "platform/ProcessTree.h"
#include "platform/SandboxUids.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <grp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt::platform::sandbox::detail
{

namespace
{

constexpr int openFilesLimit = 64;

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

} // namespace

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

} // namespace zelt::platform::sandbox::detail
