#pragma once

namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::paper
{

/// Removes the unpack folder (application folder\Resource\TEMP, and ResFolder\TEMP when ResFolder names another
/// folder) with everything in it. A draw unpacks the set's archive there, so that it holds the question texts,
/// reference answers, scoring points and explanations in plain text while the paper is in use; this removal ends
/// that as soon as the paper is no longer needed: when an exam is left (the results window's exit, a hand-in
/// without a score, a cancelled login), when the program ends, and at its start after a run that did not end
/// (a crash). Resuming a paper unpacks it again. Never fails; returns true when no unpack folder is left.
bool RemoveUnpackedPaper(const startup::ExamState &state);

} // namespace zelt::paper
