#pragma once

#include "platform/RegularFile.h"
#include "platform/Sandbox.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Compiling and running the candidate's programs like a judge, beside the exam's own grading (which never runs
// anything): a rerun of the design program that grades the result file it really writes, and a behaviour check
// that compares a fill-in or correction program with the reference answer when the key rejects a line.
// Nothing here changes an exam score.
//
// The functions marked thread-safe touch no global state and may run in parallel.
namespace zelt
{
class ClsSet;
class TcScoreClss;
} // namespace zelt

namespace zelt::runner
{

/// The system C compiler every compilation starts (looked up on PATH when it runs).
QString compilerProgram();
/// True when compilerProgram() is on PATH, so that programs can be compiled at all.
bool compilerAvailable();

/// Limits of the two steps.
struct Settings {
    sandbox::Limits compile = compileLimits();
    sandbox::Limits run = runLimits();
    bool unisolatedAllowed = false; ///< run without bubblewrap too (else such programs are not run)
    QByteArray standardInput;       ///< given to the program on standard input, then end of file
    QStringList compileOptions;     ///< further options for the compiler (more warnings), before the file names
    bool compileOnly = false;       ///< compile, but do not run the program
    /// Run as at a console: standard output unbuffered (what was printed before a crash or the time limit is
    /// kept), and a read of standard input that meets its end noted (ProgramRun::inputEnded).
    bool console = false;
    /// When set and it becomes true (from any thread), the compiler or the program is ended.
    std::shared_ptr<const std::atomic<bool>> stop;

    static sandbox::Limits compileLimits();
    static sandbox::Limits runLimits();
};

/// The system C compiler's verdict on one source.
struct Compiled {
    bool ok = false;
    QString messages;        ///< everything the compiler said, one diagnostic per line
    QStringList c89Warnings; ///< what is not C89 (Turbo C would reject it) although this compiler took it
    sandbox::Result process;
};

/// One program compiled and run in a folder of its own.
struct ProgramRun {
    QString sourceName;                                 ///< file name of the program ("PROG1.C")
    bool found = false;                                 ///< the source file exists
    std::optional<platform::ReadProblem> sourceProblem; ///< set when it exists but could not be read
    Compiled compiled;
    std::optional<sandbox::Result> run; ///< set when it compiled
    QMap<QString, QByteArray> written;  ///< files the run created or changed in its folder, by relative name
    QStringList refusedWrites;          ///< paths outside its folder the program tried to change (refused)
    bool inputEnded = false;            ///< Settings::console: a read of standard input met its end
    /// The run's folder with everything in it; removed with the last copy, at any depth (a warning names what
    /// could not be removed).
    std::shared_ptr<QTemporaryDir> folder;
    sandbox::Limits runLimits; ///< the limits it ran under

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

/// What the runner needs of one question of a set.
struct QuestionFiles {
    QString sourceName;         ///< the program file the candidate works on ("BLANK1.C")
    QString reference;          ///< host path of the reference answer's program
    QStringList inputs;         ///< host paths of the other hand-out files (IN.DAT and the like)
    QString scoringFile;        ///< host path of the scoring-point file
    QString unpackFolder;       ///< the folder the set was unpacked into (links of set files stay inside it)
    QString marker;             ///< the marker text of a line question (field 3 of its first scoring point)
    QList<bool> int16Points;    ///< per scoring point of a line question: marked as depending on 16-bit int
    QStringList referenceLines; ///< per scoring point: the reference answer's line at its answer place
};

/// Reads them from a question set unpacked into unpackFolder; nullopt when the set hands out no C source.
std::optional<QuestionFiles> questionFiles(const ClsSet &set, const QString &unpackFolder = QString());

/// Host path of name in folder, with letter case ignored as on Windows; empty when there is no such file.
QString fileIn(const QString &folder, const QString &name);

/// The result file of a design question: field 0 of the first scoring point ("OUT.DAT").
QString resultFileName(const QString &scoringFile);

/// The candidate's design program rerun against fresh copies of the set's input files.
struct DesignRerun {
    ProgramRun program;
    qint16 score = 0;             ///< the exam's rule applied to the result file the rerun wrote; 0 when it did not run
    QStringList errors;           ///< error texts of the scoring points as that rule gives them
    QString resultFile;           ///< its name
    bool handedInMissing = false; ///< the candidate folder holds no result file
    bool handedInDiffers = false; ///< the handed-in one differs from the rerun's (line ends aside)
    bool handedInOlder = false;   ///< the handed-in one is older than the program
    /// The program printed more than the run keeps (the rest was dropped; the exam's console shows it all).
    bool outputCut = false;
    /// The program did not write the reference answer's result, and further runs of it gave other results.
    RunsDisagree runs;
    /// Why the rerun scores 0 without grading (no program, not compiled, crashed, out of time); else empty.
    QString reason() const { return program.reason(); }
    /// True when the handed-in result file deserves a second look.
    bool flagged() const { return handedInMissing || handedInDiffers || handedInOlder || outputCut || runs.disagree(); }
    /// The flags for people, joined; empty when there is none.
    QString flagText() const;
};

/// Compiles and runs the candidate's design program. Thread-safe.
ProgramRun runDesignProgram(const QuestionFiles &question, const QString &candidateFolder,
                            const Settings &settings = {});

/// True when run wrote the same result file as reference (the reference answer's run; line ends aside).
bool sameResultFile(const ProgramRun &run, const ProgramRun &reference, const QString &resultFile);

/// When the candidate's design program did not write the result file of reference (the reference answer's run),
/// runs it again (repeatRuns()) and says whether its runs disagree. Thread-safe.
RunsDisagree repeatDesignProgram(const ProgramRun &first, const ProgramRun &reference, const QuestionFiles &question,
                                 const QString &candidateFolder, const Settings &settings = {});

/// Grades what the run wrote with the exam's own rule for the design question and compares it with the
/// handed-in result file. Thread-safe.
DesignRerun gradeDesignRerun(ProgramRun run, const QuestionFiles &question, const QString &candidateFolder);

/// Second opinion on a fill-in or correction question whose key rejected a line.
struct BehaviourCheck {
    enum class Verdict {
        Same,            ///< behaves like the reference answer
        Different,       ///< runs, but its output or files differ
        Failed,          ///< does not compile or does not run to its end
        NoProgram,       ///< the candidate folder has no such program
        ReferenceFailed, ///< the reference answer did not run here: no comparison
        /// a refused line lies at a point that depends on 16-bit int, and the program runs like the reference
        /// answer here (32-bit int): only 16-bit int could tell them apart, which this machine cannot judge
        Int16,
        AcceptedDiffers, ///< every line earned, but an accepted line makes the reference answer behave otherwise
        RunsDisagree,    ///< does not behave like the reference answer, and its runs gave different results
    };
    Verdict verdict = Verdict::NoProgram;
    ProgramRun candidate;
    /// Accepted lines that make the reference answer behave otherwise: "第1处 line".
    QStringList acceptedDiffering;
    /// The candidate's runs: how many were made, and what each gave when they disagree (RunsDisagree).
    RunsDisagree runs;
    /// The result for people: "程序运行结果与参考答案一致" and its counterparts, and the accepted lines that behave
    /// otherwise.
    QString text() const;
    /// The verdict alone, for people.
    QString verdictText() const;
};

/// Runs the candidate's program of the question and compares it with reference (the reference answer's run,
/// made once with compileAndRun(question.reference, question.inputs)); a program that does not behave like it is
/// run again (repeatRuns()). Thread-safe.
BehaviourCheck checkBehaviour(const QuestionFiles &question, const ProgramRun &reference,
                              const QString &candidateFolder, const Settings &settings = {});

/// How the exam graded a line question of one candidate.
struct LineAnswers {
    QList<bool> earned; ///< per scoring point
    QStringList lines;  ///< the candidate's answer lines as collected
};

/// The line answers of a graded line question: earned per point as record says (TcScoreClss::earned()), and the
/// candidate's lines.
LineAnswers lineAnswers(const TcScoreClss &record);

/// Results of accepted lines run in the reference answer, shared by the candidates of a batch. Thread-safe.
class AcceptedRuns
{
  public:
    /// Whether the reference answer with line at point behaves like the reference; runs it only the first time.
    bool sameAsReference(const QuestionFiles &question, const ProgramRun &reference, int point, const QString &line,
                         const Settings &settings);

  private:
    std::mutex m_mutex;
    QHash<QString, bool> m_same;
};

/// The reference answer with line put in at answer place point (from 0), compiled and run. Thread-safe.
ProgramRun runReferenceWith(const QuestionFiles &question, int point, const QString &line,
                            const Settings &settings = {});

/// Second opinion on a graded line question: the candidate's program is run when the key refused a line (where a
/// refused line lies at a point marked as depending on 16-bit int and the program runs like the reference answer,
/// the verdict is Int16), and each accepted line that differs from the reference line is run in the reference
/// answer. Nothing when there is nothing to report. Thread-safe.
std::optional<BehaviourCheck> checkLineQuestion(const QuestionFiles &question, const ProgramRun &reference,
                                                const QString &candidateFolder, const LineAnswers &answers,
                                                AcceptedRuns &accepted, const Settings &settings = {});

/// Short machine-readable name of a verdict ("same", "different", ...).
QString verdictName(BehaviourCheck::Verdict verdict);

} // namespace zelt::runner
