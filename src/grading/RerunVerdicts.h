#pragma once

#include "grading/ProgramRunner.h"
#include "grading/QuestionFiles.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

// The rerun's verdicts: the design program rerun and graded on the result file it really writes, and a behaviour
// check that compares a fill-in or correction program with the reference answer when the key rejects a line (or
// accepts one that behaves otherwise). Thread-safe where marked; nothing here changes an exam score.
namespace zelt::grading
{
class TcScoreClss;
} // namespace zelt::grading

namespace zelt::grading::runner
{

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

} // namespace zelt::grading::runner
