#pragma once

// The results window's "返  回": back to the exam desk.
namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::review
{

/// How "返  回" treated the clock.
enum class GoBackOutcome {
    Continued,  ///< time was left: the countdown goes on from it
    FreshClock, ///< the time was out (or there was no clock): a fresh one-hour clock replaced it
};

/// The clock step of "返  回".
GoBackOutcome GoBack(startup::ExamState &state);

} // namespace zelt::review
