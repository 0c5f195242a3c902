#pragma once

#include "platform/RegularFile.h"
#include "platform/Sandbox.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Compiling and running the candidate's programs like a judge, beside the exam's own grading (which never runs
// anything): a C source compiled as Turbo C users expect and run in the sandbox, and runs compared or repeated.
// The files of a question are found by QuestionFiles.h, the rerun's verdicts given by RerunVerdicts.h.
// Nothing here changes an exam score.
//
// The functions marked thread-safe touch no global state and may run in parallel.
namespace zelt::grading::runner
{

/// The system C compiler every compilation starts (looked up on PATH when it runs).
QString compilerProgram();
/// True when compilerProgram() is on PATH, so that programs can be compiled at all.
bool compilerAvailable();

/// Limits of the two steps.
struct Settings {
    platform::sandbox::Limits compile = compileLimits();
    platform::sandbox::Limits run = runLimits();
    bool unisolatedAllowed = false; ///< run without bubblewrap too (else such programs are not run)
    QByteArray standardInput;       ///< given to the program on standard input, then end of file
    QStringList compileOptions;     ///< further options for the compiler (more warnings), before the file names
    bool compileOnly = false;       ///< compile, but do not run the program
    /// Run as at a console: standard output unbuffered (what was printed before a crash or the time limit is
    /// kept), and a read of standard input that meets its end noted (ProgramRun::inputEnded).
    bool console = false;
    /// When set and it becomes true (from any thread), the compiler or the program is ended.
    std::shared_ptr<const std::atomic<bool>> stop;

    static platform::sandbox::Limits compileLimits();
    static platform::sandbox::Limits runLimits();
};

/// The system C compiler's verdict on one source.
struct Compiled {
    bool ok = false;
    QString messages;        ///< everything the compiler said, one diagnostic per line
    QStringList c89Warnings; ///< what is not C89 (Turbo C would reject it) although this compiler took it
    platform::sandbox::Result process;
};

/// One program compiled and run in a folder of its own.
struct ProgramRun {
    QString sourceName;                                 ///< file name of the program ("PROG1.C")
    bool found = false;                                 ///< the source file exists
    std::optional<platform::ReadProblem> sourceProblem; ///< set when it exists but could not be read
    Compiled compiled;
    std::optional<platform::sandbox::Result> run; ///< set when it compiled
    QMap<QString, QByteArray> written;            ///< files the run created or changed in its folder, by relative name
    QStringList refusedWrites;                    ///< paths outside its folder the program tried to change (refused)
    bool inputEnded = false;                      ///< Settings::console: a read of standard input met its end
    /// The run's folder with everything in it; removed with the last copy, at any depth (a warning names what
    /// could not be removed).
    std::shared_ptr<QTemporaryDir> folder;
    platform::sandbox::Limits runLimits; ///< the limits it ran under

    /// True when it compiled and ran to its own end (any exit status).
    bool ranToEnd() const { return run && run->exited(); }
    /// Why it did not run to its end, for people; empty when it did.
    QString reason() const;
    /// True when it ran (or was compiled) without bubblewrap's isolation.
    bool unisolated() const;
    /// What else people should know (unisolated run, refused writes, code that is not C89, output cut at the
    /// limit); empty when nothing.
    QString notes() const;
    /// True when it printed more than the run's output limit and the rest was dropped.
    bool outputCut() const { return run && run->outputDropped > 0; }
};

/// Compiles sourceFile (host path) with the system C compiler as C89 (GNU extensions allowed, every departure
/// from C89 reported as a warning, math library linked) inside the sandbox, and runs the program there in a
/// fresh folder holding copies of inputFiles (host paths). The source keeps its file name in that folder; a
/// missing source gives found == false. Standard input is empty. Thread-safe.
ProgramRun compileAndRun(const QString &sourceFile, const QStringList &inputFiles, const Settings &settings = {});

/// True for a compiler message (one line) that marks code C89 does not have, which Turbo C would refuse.
bool isC89Diagnostic(const QString &line);

/// True when both ran to their end with the same standard output and the same files written (names and bytes).
bool sameBehaviour(const ProgramRun &a, const ProgramRun &b);

/// True when two runs of a program ended alike (how, exit status or signal) with the same output and files written.
bool sameRun(const ProgramRun &a, const ProgramRun &b);

/// Runs that are repeated: what a program does may depend on memory it never set or on addresses and times that
/// change from run to run (undefined behaviour), so a program that did not do what was expected is run twice more
/// (see repeatRuns()). A run stopped at the time limit is not repeated: each further one would cost the whole limit.
inline constexpr int furtherRuns = 2;

/// The runs of one program when they disagree: for each, what it gave ("第1次：..."); empty when they agree.
struct RunsDisagree {
    QStringList runs; ///< one text per run, in order
    int count = 1;    ///< how many runs were made
    bool disagree() const { return !runs.isEmpty(); }
    /// "程序多次运行结果不一致：第1次：...；第2次：..."; empty when they agree.
    QString text() const;
};

/// first is a run of a program that did not do what was expected (expected(run) is false); again() runs it anew.
/// Runs it furtherRuns times more when first ended by itself or crashed, and says whether the runs disagree.
/// describe(run) says briefly what a run gave. Thread-safe when again and describe are.
RunsDisagree repeatRuns(const ProgramRun &first, const std::function<ProgramRun()> &again,
                        const std::function<QString(const ProgramRun &)> &describe);

} // namespace zelt::grading::runner
