#pragma once

#include <QString>
#include <functional>

namespace zelt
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

/// Chooses the set (fixed, random or the resumed one), prepares the unpack and examinee folders, unpacks the
/// archive, tests its marker log, builds BlankSet/ModiSet/ProgSet and hands the question files out into the
/// examinee folder (for a resumed paper only those the candidate no longer has there). Messages of the flow go through
/// dialogs(). showTime receives the minutes and seconds fields of a resumed clock for the window's labels.
DrawOutcome drawPaper(DrawMode mode, const std::function<void(const QString &mm, const QString &ss)> &showTime = {});

/// Removes the unpack folder (application folder\Resource\TEMP, and ResFolder\TEMP when ResFolder names another
/// folder) with everything in it. A draw unpacks the set's archive there, so that it holds the question texts,
/// reference answers, scoring points and explanations in plain text while the paper is in use; this removal ends
/// that as soon as the paper is no longer needed: when an exam is left (the results window's exit, a hand-in
/// without a score, a cancelled login), when the program ends, and at its start after a run that did not end
/// (a crash). Resuming a paper unpacks it again. Never fails; returns true when no unpack folder is left.
bool RemoveUnpackedPaper();

/// The message a window shows for a failed step: window + " - cmdOKErr - " + description.
QString cmdOKErrText(const QString &windowName, const QString &description);

/// The message when "qoj" finds no paper to resume.
QString nothingToResumeText();

/// The message after unsaved work of the examinee folder was moved aside to hostFolder before a new draw.
QString backedUpText(const QString &hostFolder);

/// Starts a fresh one-hour clock pair in ExamClock and ClockReader.
void startFreshClock();

/// A set number drawn uniformly from 1 to the number of sets.
qint16 randomSetNumber();

} // namespace zelt
