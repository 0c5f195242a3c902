#include "review/LeaveResults.h"

#include "paper/UnpackFolder.h"
#include "startup/Public.h"

namespace zelt::review
{

std::optional<QString> LeaveResults()
{
    QString problem;
    const bool saved = SaveExamState(&problem);
    RemoveUnpackedPaper();
    if (saved) {
        return std::nullopt;
    }
    return SaveFailedNotice(problem);
}

} // namespace zelt::review
