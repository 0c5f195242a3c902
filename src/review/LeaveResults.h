#pragma once

#include <QString>
#include <optional>

// The results window's "退  出": leaving the exam with its state saved.
namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::review
{

/// "退  出" or the close box of the results window: saves the exam state (whether saved before in this run or
/// not) and removes the unpack folder. Returns what the candidate must be told when the save could not complete
/// (nothing when it did).
std::optional<QString> LeaveResults(startup::ExamState &state);

} // namespace zelt::review
