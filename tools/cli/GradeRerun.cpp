/*
 * Runs the candidates' programs on a thread pool and grades what they did, giving results back by
 * candidate index in whatever order the caller asks. Batch::prepare reads the three questions'
 * files from the exam state and runs the reference answers once; submit then queues one job per
 * candidate, which fills a Runs and hands it over through a promise kept in a map keyed by index;
 * take removes that future, waits for it and grades the design rerun on the calling thread.
 * Workers read the questions, references and settings without locking, so prepare must finish
 * before the first submit; the mutex guards only the map of pending futures. The remaining free
 * functions turn an Extra into text lines, JSON fields and CSV cells, and Progress reports on
 * standard error.
 */
#include "GradeRerun.h"

#include "Commands.h"
#include "paper/QuestionSet.h"
#include "platform/RegularFile.h"
#include "startup/ExamState.h"
#include "startup/Questions.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QThreadPool>
#include <future>
#include <map>
#include <mutex>
#include <unistd.h>

namespace zelt::cli::rerun
{

namespace
{

// What a worker hands back: the runs, not yet graded.
struct Runs {
    // The absolute candidate folder, needed again by take to grade the design run.
    QString folder;
    // The question 3 run; empty when the set has no design question to run.
    std::optional<grading::runner::ProgramRun> design;
    // The outcome of running the design program again against the reference, copied onto the
    // graded result in take.
    grading::runner::RunsDisagree designRuns;
    // Index 0 and 1 are questions 1 and 2; each is empty when the exam gave no lines for it or the
    // question has no files.
    std::array<std::optional<grading::runner::BehaviourCheck>, 2> behaviour;
};

// Machine name of how far a program got; the checks go in order and the first one that fails names
// the status, so a missing program reads "no-program" even if other fields are also unset.
QString statusName(const grading::runner::ProgramRun &p)
{
    if (!p.found) {
        return QStringLiteral("no-program");
    }
    if (p.sourceProblem) {
        return QStringLiteral("unreadable-program");
    }
    if (!p.compiled.ok) {
        return QStringLiteral("not-compiled");
    }
    return p.run ? platform::sandbox::endingName(p.run->ending) : QStringLiteral("not-run");
}

// The flags in a fixed order, used as the JSON "flags" array and, joined with ';', as the q3_flags
// CSV cell.
QStringList flagNames(const grading::runner::DesignRerun &d)
{
    QStringList flags;
    if (d.handedInMissing) {
        flags.append(QStringLiteral("missing"));
    }
    if (d.handedInDiffers) {
        flags.append(QStringLiteral("differs"));
    }
    if (d.handedInOlder) {
        flags.append(QStringLiteral("older"));
    }
    if (d.outputCut) {
        flags.append(QStringLiteral("output-cut"));
    }
    if (d.runs.disagree()) {
        flags.append(QStringLiteral("runs-disagree"));
    }
    return flags;
}

// Whether the candidate's programs ran unisolated, for the machine-readable outputs.
bool anyUnisolated(const Extra &extra)
{
    // Questions that were not run count as isolated, so a candidate with no runs at all gives
    // false.
    bool any = extra.design && extra.design->program.unisolated();
    for (const auto &b : extra.behaviour) {
        any = any || (b && b->candidate.unisolated());
    }
    return any;
}

// One line per text of the bank, without trailing line breaks.
QString oneLine(QString text)
{
    // CRLF is replaced before lone CR so that one CRLF turns into one line break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only trailing breaks go; breaks inside the text stay. Example: "a\r\nb\r\n\r\n" becomes
    // "a\nb\n\n", then "a\nb".
    while (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

} // namespace

// Shared by the pool's jobs through a raw pointer; questions and references are indexed 0 to 2 by
// question, with references[i] left default when questions[i] is empty.
struct Batch::Impl {
    QThreadPool pool;
    grading::runner::Settings settings;
    std::array<std::optional<grading::runner::QuestionFiles>, 3> questions;
    std::array<grading::runner::ProgramRun, 3> references;
    grading::runner::AcceptedRuns accepted;
    std::mutex mutex;
    std::map<qsizetype, std::future<Runs>> pending;
};

Batch::Batch(int jobs, bool unisolatedAllowed) : d(std::make_unique<Impl>())
{
    // A job count of zero or less still gives one thread.
    d->pool.setMaxThreadCount(qMax(1, jobs));
    d->settings.unisolatedAllowed = unisolatedAllowed;
    // As at the exam's console, printing much does not fail a program: what is past the limit is dropped.
    d->settings.run.dropOutputPastLimit = true;
}

Batch::~Batch()
{
    // Queued jobs hold a raw pointer to Impl, so the pool must drain before Impl is destroyed.
    d->pool.waitForDone();
}

std::optional<QString> Batch::prepare(const startup::ExamState &state)
{
    bool any = false;
    // Each question's set is picked from the state through a member pointer; a question without a
    // set, or whose files questionFiles does not give, stays empty.
    for (std::size_t i = 0; i < startup::questions().size(); ++i) {
        const std::shared_ptr<paper::ClsSet> &set = state.*(startup::questions()[i].set);
        if (set) {
            d->questions[i] = grading::runner::questionFiles(*set, state.ResTempFolder);
        }
        any = any || d->questions[i].has_value();
    }
    // Without any question to run, nothing else in the batch can work, so prepare stops here.
    if (!any) {
        return QStringLiteral("the set hands out no C program to run");
    }
    // The reference answers, once for every candidate.
    std::array<std::future<grading::runner::ProgramRun>, 3> references;
    for (std::size_t i = 0; i < references.size(); ++i) {
        if (d->questions[i]) {
            const grading::runner::QuestionFiles q = *d->questions[i];
            // Each lambda holds its own copies of the question files and settings; launch::async
            // starts every reference on its own thread, so up to three run at once.
            references[i] = std::async(std::launch::async, [q, s = d->settings] {
                return grading::runner::compileAndRun(q.reference, q.inputs, s);
            });
        }
    }
    for (std::size_t i = 0; i < references.size(); ++i) {
        // Futures of questions that have no files were never started and are invalid, so they are
        // skipped.
        if (references[i].valid()) {
            // get() waits, and rethrows out of prepare whatever compileAndRun threw.
            d->references[i] = references[i].get();
        }
    }
    return std::nullopt;
}

void Batch::submit(qsizetype index, const QString &folder,
                   std::array<std::optional<grading::runner::LineAnswers>, 2> lines)
{
    // The pool keeps its task as a copyable callable while std::promise can only be moved, so the
    // job shares the promise through a shared_ptr.
    auto promise = std::make_shared<std::promise<Runs>>();
    {
        const std::lock_guard lock(d->mutex);
        // The future is stored before the job starts, so take finds it even when called at once;
        // submitting the same index again replaces the earlier future.
        d->pending[index] = promise->get_future();
    }
    Impl *impl = d.get();
    // The absolute path is taken on the submitting thread, before the job runs.
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    d->pool.start([impl, promise, absolute, lines] {
        Runs runs;
        runs.folder = absolute;
        try {
            // Question 3 (index 2) is the design question: its program is run, then run again
            // against the reference to see whether its runs agree.
            if (impl->questions[2]) {
                runs.design = grading::runner::runDesignProgram(*impl->questions[2], absolute, impl->settings);
                runs.designRuns = grading::runner::repeatDesignProgram(*runs.design, impl->references[2],
                                                                       *impl->questions[2], absolute, impl->settings);
            }
            for (std::size_t i = 0; i < runs.behaviour.size(); ++i) {
                // A behaviour check needs both the exam's lines for the question and the
                // question's files.
                if (lines[i] && impl->questions[i]) {
                    runs.behaviour[i] = grading::runner::checkLineQuestion(
                        *impl->questions[i], impl->references[i], absolute, *lines[i], impl->accepted, impl->settings);
                }
            }
            // Any exception a run throws is stored in the promise instead; take then gives an
            // empty Extra for that candidate.
            promise->set_value(std::move(runs));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
}

Extra Batch::take(qsizetype index)
{
    std::future<Runs> future;
    {
        const std::lock_guard lock(d->mutex);
        const auto it = d->pending.find(index);
        if (it == d->pending.end()) {
            // An index never submitted, or already taken, gives an empty Extra at once.
            return {};
        }
        // The future is moved out and erased under the lock, and waited on outside it, so other
        // submits and takes are not held up by a slow candidate.
        future = std::move(it->second);
        d->pending.erase(it);
    }
    Extra extra;
    Runs runs;
    try {
        // Blocks until the candidate's job has set its value or exception.
        runs = future.get();
    } catch (...) {
        return extra;
    }
    if (runs.design) {
        // questions[2] is set here because runs.design is only filled when it was.
        extra.design = grading::runner::gradeDesignRerun(std::move(*runs.design), *d->questions[2], runs.folder);
        extra.design->runs = runs.designRuns;
        // The run's folder is not needed once graded.
        extra.design->program.folder.reset();
    }
    for (std::size_t i = 0; i < runs.behaviour.size(); ++i) {
        if (runs.behaviour[i]) {
            // The candidate's run folder is dropped here too, as for the design program.
            runs.behaviour[i]->candidate.folder.reset();
            extra.behaviour[i] = std::move(runs.behaviour[i]);
        }
    }
    return extra;
}

QString unreadableProgram(const Extra &extra)
{
    // Only the design program's source problem is reported; behaviour checks are not looked at.
    if (extra.design && extra.design->program.sourceProblem) {
        return extra.design->program.sourceName + QStringLiteral(": ") +
               platform::describe(*extra.design->program.sourceProblem);
    }
    return {};
}

// Behaviour checks of questions 1 and 2 come first, each a labelled line with its text and then
// its notes; the design rerun follows with its score over the question's full marks.
QString text(const Extra &extra)
{
    QString s;
    for (std::size_t i = 0; i < extra.behaviour.size(); ++i) {
        if (const auto &b = extra.behaviour[i]) {
            const startup::QuestionInfo &q = startup::questions()[i];
            s += QStringLiteral("运行检查 第") + q.Number() + QStringLiteral("题 ") + q.TypeName() +
                 QStringLiteral("：") + b->text() + QLatin1Char('\n');
            if (!b->candidate.notes().isEmpty()) {
                s += b->candidate.notes() + QLatin1Char('\n');
            }
        }
    }
    if (const auto &d = extra.design) {
        const startup::QuestionInfo &q = startup::questions()[2];
        s += QStringLiteral("重新运行 第") + q.Number() + QStringLiteral("题 ") + q.TypeName() +
             QStringLiteral(" 得分 %1/%2\n").arg(d->score).arg(q.fullMarks);
        // When the design program could not run, only the reason is printed; otherwise each
        // non-empty error follows, its line breaks normalised and trailing ones removed by
        // oneLine.
        if (!d->reason().isEmpty()) {
            s += QStringLiteral("未能运行：") + d->reason() + QLatin1Char('\n');
        } else {
            for (const QString &e : d->errors) {
                if (!e.isEmpty()) {
                    s += oneLine(e) + QLatin1Char('\n');
                }
            }
        }
        if (d->flagged()) {
            s += QStringLiteral("注意：") + d->flagText() + QLatin1Char('\n');
        }
        if (!d->program.notes().isEmpty()) {
            s += d->program.notes() + QLatin1Char('\n');
        }
    }
    return s;
}

void addToJson(QJsonObject &candidate, const Extra &extra)
{
    // QJsonArray and QJsonObject are values, so each question is edited on a copy, put back into
    // list, and list is put back into candidate.
    QJsonArray list = candidate.value(QStringLiteral("questions")).toArray();
    for (qsizetype k = 0; k < list.size(); ++k) {
        QJsonObject q = list[k].toObject();
        const QString number = q.value(QStringLiteral("number")).toString();
        // Questions are matched by their "number" text; "3" gets "rerun", null when the design
        // question was not rerun.
        if (number == QLatin1String("3")) {
            if (!extra.design) {
                q.insert(QStringLiteral("rerun"), QJsonValue::Null);
            } else {
                const grading::runner::DesignRerun &d = *extra.design;
                QJsonObject r{
                    {QStringLiteral("score"), d.score},
                    {QStringLiteral("errors"), QJsonArray::fromStringList(d.errors)},
                    {QStringLiteral("status"), statusName(d.program)},
                    {QStringLiteral("reason"), d.reason()},
                    {QStringLiteral("resultFile"), d.resultFile},
                    {QStringLiteral("flags"), QJsonArray::fromStringList(flagNames(d))},
                    {QStringLiteral("flagText"), d.flagText()},
                    {QStringLiteral("c89Warnings"), QJsonArray::fromStringList(d.program.compiled.c89Warnings)},
                    {QStringLiteral("refusedWrites"), QJsonArray::fromStringList(d.program.refusedWrites)},
                    {QStringLiteral("isolated"), !d.program.unisolated()},
                };
                // Exit code, time and protection exist only when the program actually ran.
                if (d.program.run) {
                    r.insert(QStringLiteral("exitCode"), d.program.run->exitCode);
                    r.insert(QStringLiteral("milliseconds"), d.program.run->wallMs);
                    r.insert(QStringLiteral("protection"), d.program.run->protection());
                }
                q.insert(QStringLiteral("rerun"), r);
            }
        } else {
            const startup::QuestionInfo *info = startup::questionByNumber(number);
            // The question's position in startup::questions() is its index; only positions 0 and 1
            // have behaviour slots, and an unknown number gives -1 and so a null "behaviour".
            const qsizetype at = info ? info - startup::questions().data() : -1;
            const std::optional<grading::runner::BehaviourCheck> *b =
                at >= 0 && at < 2 ? &extra.behaviour[static_cast<std::size_t>(at)] : nullptr;
            if (!b || !*b) {
                q.insert(QStringLiteral("behaviour"), QJsonValue::Null);
            } else {
                q.insert(QStringLiteral("behaviour"),
                         QJsonObject{
                             {QStringLiteral("verdict"), grading::runner::verdictName((*b)->verdict)},
                             {QStringLiteral("text"), (*b)->text()},
                             {QStringLiteral("acceptedDiffering"), QJsonArray::fromStringList((*b)->acceptedDiffering)},
                             {QStringLiteral("c89Warnings"),
                              QJsonArray::fromStringList((*b)->candidate.compiled.c89Warnings)},
                             {QStringLiteral("isolated"), !(*b)->candidate.unisolated()}});
            }
        }
        list[k] = q;
    }
    candidate.insert(QStringLiteral("questions"), list);
}

QStringList csvHeader()
{
    // Five columns, in the same order as csvCells appends its cells.
    return {QStringLiteral("q3_rerun"), QStringLiteral("q3_flags"), QStringLiteral("q1_behaviour"),
            QStringLiteral("q2_behaviour"), QStringLiteral("rerun_isolation")};
}

QStringList csvCells(const Extra &extra)
{
    QStringList cells;
    // Missing results leave empty cells, so every row keeps five cells.
    cells.append(extra.design ? QString::number(extra.design->score) : QString());
    cells.append(extra.design ? flagNames(*extra.design).join(QLatin1Char(';')) : QString());
    for (const auto &b : extra.behaviour) {
        cells.append(b ? grading::runner::verdictName(b->verdict) : QString());
    }
    // "bubblewrap" is written whenever no program ran unisolated, including when none ran at all.
    cells.append(anyUnisolated(extra) ? QStringLiteral("none") : QStringLiteral("bubblewrap"));
    return cells;
}

// Whether standard error is a terminal decides, once, between a redrawn bar and plain lines.
Progress::Progress(qsizetype total) : m_total(total), m_terminal(isatty(STDERR_FILENO) == 1) {}

void Progress::done(qsizetype count)
{
    // Off a terminal, a line is written each time 200 more candidates are done; a final count less
    // than 200 past the last line gets no line of its own.
    constexpr qsizetype lineEvery = 200;
    if (m_terminal) {
        // Redrawn for every two hundredth of the way (every candidate of a class of up to 200) and at the end.
        if (count != m_total && (count - m_lastLine) * 200 < m_total) {
            return;
        }
        m_lastLine = count;
        constexpr int width = 30;
        // The bar is 30 cells wide, filled in proportion: 500 of 1000 fills 15; a total of zero
        // shows a full bar.
        const int filled = m_total > 0 ? static_cast<int>(count * width / m_total) : width;
        status(QStringLiteral("[") + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char(' ')) +
               QStringLiteral("] %1/%2").arg(count).arg(m_total));
    } else if (count - m_lastLine >= lineEvery) {
        m_lastLine = count;
        err(QStringLiteral("zelt-cli grade: %1 of %2 candidates done\n").arg(count).arg(m_total));
    }
}

void Progress::finish()
{
    // Off a terminal there is no status line to end.
    if (m_terminal) {
        endStatus();
    }
}

} // namespace zelt::cli::rerun
