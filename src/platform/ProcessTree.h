#pragma once

#include <sys/types.h>

// The processes of a run as /proc shows them: counted against the process limit, and killed from the supervisor
// down.
namespace zelt::platform::sandbox::detail
{

/// Threads counted against the process limit of uid.
int tasksOfUser(uid_t uid);

/// Threads of the program's processes below the supervisor root: bubblewrap's own processes between the
/// supervisor and the program are not counted.
int programTasks(pid_t root);

/// Kills everything below root (not root itself), also what it starts meanwhile, and waits until it is gone:
/// a process that loses its parent would otherwise be lost from sight, and one in bubblewrap's process
/// namespace would otherwise die only some time after bubblewrap.
void killBelow(pid_t root);

/// The children of self (this process) into into, at most room of them; their number. Async-signal-safe: for the
/// supervisor after fork (a few hundred children at most: the process limit holds them).
int childrenOf(pid_t self, pid_t *into, int room);

} // namespace zelt::platform::sandbox::detail
