#pragma once

#include "grading/RerunVerdicts.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

// zelt-cli grade --rerun: the candidates' programs compiled and run beside the exam's grading, several candidates
// at a time, their results handed back in the candidates' order.
namespace zelt::startup
{
struct ExamState;
} // namespace zelt::startup

namespace zelt::cli::rerun
{

/// What the runs found for one candidate.
struct Extra {
    std::optional<grading::runner::DesignRerun> design; ///< question 3
    /// Questions 1 and 2: when the key refused a line, or an accepted line behaves otherwise in the reference answer.
    std::array<std::optional<grading::runner::BehaviourCheck>, 2> behaviour;
};

/// Runs the programs of many candidates on a pool of jobs threads.
class Batch
{
  public:
    /// unisolatedAllowed: run the programs even without bubblewrap's isolation (else they are not run).
    Batch(int jobs, bool unisolatedAllowed);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    /// Reads the questions of the set in state and runs the reference answers of the three questions once.
    /// Returns a complaint when the set cannot be rerun at all.
    std::optional<QString> prepare(const startup::ExamState &state);

    /// Queues candidate number index (0, 1, ...; each once, in any order): its design program, and the checks of
    /// questions 1 and 2 as the exam graded them (lines; nothing for a question that could not be graded).
    void submit(qsizetype index, const QString &folder,
                std::array<std::optional<grading::runner::LineAnswers>, 2> lines);

    /// Waits for candidate index and grades its rerun with the exam's rule (on the calling thread).
    Extra take(qsizetype index);

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/// The program file a rerun could not read, and why (for tools, English); empty when there is none.
QString unreadableProgram(const Extra &extra);

/// Lines for the text output of one candidate.
QString text(const Extra &extra);
/// Adds "rerun" to question 3 and "behaviour" to questions 1 and 2 of a candidate's JSON object.
void addToJson(QJsonObject &candidate, const Extra &extra);
/// Extra CSV columns and their cells.
QStringList csvHeader();
QStringList csvCells(const Extra &extra);

/// Prints progress on standard error: a bar that redraws itself when standard error is a terminal, else a line
/// every few hundred candidates.
class Progress
{
  public:
    explicit Progress(qsizetype total);
    void done(qsizetype count);
    void finish();

  private:
    qsizetype m_total;
    bool m_terminal;
    qsizetype m_lastLine = 0;
};

} // namespace zelt::cli::rerun
