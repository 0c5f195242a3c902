#pragma once

namespace zelt::platform
{

/// Registers the reset of one process-wide store: a seam that tests replace (the dialogs, the wait, the random
/// source, the connection probe, the program's ender and session-end handler, the sandbox's forced isolation).
/// Define one at namespace scope in the store's own source file: it registers exactly when that file is part of
/// the program. Caches of the process itself (compiled objects, per-thread caches) register none.
class ProcessStore
{
  public:
    explicit ProcessStore(void (*reset)());
};

/// Puts every registered process-wide store back as it is at program start. Tests call it between cases (see
/// TestEnv); a tool may call it between independent jobs.
void resetProcessState();

} // namespace zelt::platform
