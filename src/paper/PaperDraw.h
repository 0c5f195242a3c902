#pragma once

#include "platform/Dialogs.h"

#include <QString>
#include <functional>
#include <optional>

namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::paper
{

/// How the notice window asks for the set.
enum class DrawMode { Random, Fixed };

/// What a press of the notice window's OK button came to.
struct DrawOutcome {
    enum Kind {
        Opened,          ///< the paper is ready: open the exam desk
        Cancelled,       ///< the set-number box was left empty or cancelled: show OK again, nothing else
        OutOfRange,      ///< the range message was shown: show OK again
        FaultySet,       ///< the faulty-set message was shown: show OK again
        NothingToResume, ///< "qoj" found no paper to resume; the message was shown: show the draw choice and OK
        Failed           ///< a step failed: the window shows errorText(); OK stays hidden
    };
    Kind kind = Failed;
    bool resumed = false; ///< the restored paper was reopened rather than a new one drawn
    QString description;  ///< for Failed: what went wrong
};

/// How the draw speaks with the candidate while it runs. The flow chooses every text, caption and icon; the caller
/// shows the boxes (a missing member asks nothing: the set-number box counts as cancelled, a message is not shown).
struct DrawPrompts {
    /// An input box: prompt, title and the text it starts with; nothing when it was cancelled.
    std::function<std::optional<QString>(const QString &prompt, const QString &title, const QString &initial)> ask;
    /// A message box with an OK button; the flow goes on once it is closed.
    std::function<void(const QString &text, const QString &caption, platform::Dialogs::Icon icon)> tell;
};

/// Chooses the set (fixed, random or the resumed one), prepares the unpack and examinee folders, unpacks the
/// archive, tests its marker log, builds BlankSet/ModiSet/ProgSet and hands the question files out into the
/// examinee folder (for a resumed paper only those the candidate no longer has there). The set number is asked and
/// the flow's messages are shown through prompts, in the order they happen. showTime receives the minutes and seconds a
/// resumed paper goes on with (noticeTime()), for the window's labels.
DrawOutcome drawPaper(startup::ExamState &state, DrawMode mode, const DrawPrompts &prompts = {},
                      const std::function<void(const QString &mm, const QString &ss)> &showTime = {});

} // namespace zelt::paper
