#pragma once

namespace zelt
{

/// Registers the reset of one process-wide store (the global state, grading module variables, a seam that tests
/// replace). Define one at namespace scope in the store's own source file: it
/// registers exactly when that file is part of the program.
class ProcessStore
{
  public:
    explicit ProcessStore(void (*reset)());
};

/// Puts every registered process-wide store back as it is at program start. Tests call it between cases (see
/// TestEnv); a tool may call it between independent jobs.
void resetProcessState();

} // namespace zelt
