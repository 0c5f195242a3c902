#include "review/LeaveResults.h"

#include "paper/UnpackFolder.h"
#include "startup/Public.h"

namespace zelt::review
{

std::optional<QString> LeaveResults(ExamState &state)
{
    QString problem;
    const bool saved = SaveExamState(state, &problem);
    RemoveUnpackedPaper(state);
    if (saved) {
        return std::nullopt;
    }
    return SaveFailedNotice(problem);
}

} // namespace zelt::review
