#pragma once

#include <sys/types.h>

// The user ids runs get when this process is root: each run a user of its own, from a window of ids nobody else
// uses, so that every process the run leaves anywhere can be found and ended by its user.
namespace zelt::platform::sandbox::detail
{

/// Hands out an id that no other run of this process uses at the moment; 0 when there is none to give (not root,
/// or no unused window of ids in this user namespace).
uid_t takeUid();

/// Gives back an id of takeUid() (0 is ignored).
void releaseUid(uid_t uid);

/// Becomes uid and kills every other process of uid, wherever it went (new session, new process group), until this
/// is the only process of uid left; false when that did not happen within 100 rounds. Async-signal-safe: for a
/// child after fork only, which it turns into uid.
bool becomeLastOf(uid_t uid);

/// Kills every process of uid from a helper running as uid (nothing for 0).
void killAllOf(uid_t uid);

} // namespace zelt::platform::sandbox::detail
