#pragma once

#include <QString>

// What the exam bar learns from a hand-in. The hand-in itself (grading, leaving) lives above the desk and is handed
// to the bar as a service; this is the answer the bar acts on.
namespace zelt::desk
{

/// How a hand-in ended.
enum class HandInOutcome {
    Graded,  ///< status file written and all three questions graded: show the results
    Left,    ///< the candidate left without a score: progress saved, the bar closes and the program may end
    Stopped, ///< a step failed; nothing after it ran (failure says which); the bar stays and can hand in again
};

struct HandInResult {
    HandInOutcome outcome = HandInOutcome::Stopped;
    QString failure;                    ///< description of the failed step (Stopped only)
    bool examineeFolderRemoved = false; ///< Left: the examinee folder is gone (it stays when the save missed a file)
    QString notice; ///< Left: what the candidate must be told before the program ends (why the folder was kept)
};

} // namespace zelt::desk
