/*
 * Saves the exam state and removes the unpack folder even when the save fails; only a failed save
 * yields a notice.
 */
#include "review/LeaveResults.h"

#include "paper/UnpackFolder.h"
#include "startup/Public.h"

namespace zelt::review
{

std::optional<QString> LeaveResults(startup::ExamState &state)
{
    QString problem;
    const bool saved = startup::SaveExamState(state, &problem);
    paper::RemoveUnpackedPaper(state);
    if (saved) {
        return std::nullopt;
    }
    return startup::SaveFailedNotice(problem);
}

} // namespace zelt::review
