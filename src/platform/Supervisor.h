#pragma once

#include <QByteArray>
#include <QString>

#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

// The two processes a run starts: the supervisor, which stays between the sandbox and the program until every
// process of the run is gone, and the program, set up between fork and exec (limits, user, network, Landlock).
namespace zelt::platform::sandbox::detail
{

/// Everything a child needs between fork and exec, prepared beforehand (no allocation after fork).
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

/// Points the plan's argv and envp at its stored arguments and environment; called once they are complete.
void seal(ChildPlan &plan);

/// The supervisor, between the sandbox and the program: a subreaper, so that every process the program leaves
/// behind (also double-forked, also in a session of its own) becomes its child and is killed when the program
/// ends; it then ends as the program did. It writes the program's process number to startedFd, and one byte 1 when
/// it swept the run's own user (ChildPlan::uid) itself. A step that fails writes {step, errno} to reportFd.
/// Runs after fork: async-signal-safe calls only.
[[noreturn]] void supervise(const ChildPlan &plan, int in, int out, int errFd, int reportFd, int startedFd);

/// The step a child reported as failed, for people (Chinese).
QString stepText(int step);

} // namespace zelt::platform::sandbox::detail
