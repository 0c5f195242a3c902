#include "review/SecondOpinion.h"

#include "grading/RerunVerdicts.h"
#include "grading/TcScoreClss.h"
#include "paper/QuestionSet.h"
#include "platform/Sandbox.h"
#include "startup/Questions.h"

#include <exception>

namespace zelt::review
{

namespace
{

bool stopped(const grading::runner::Settings &settings)
{
    return settings.stop && settings.stop->load();
}

// The verdict of one run against the reference answer's; nothing when the run says nothing about the line (it
// could not be made or started, or it was stopped).
std::optional<PointVerdict> verdictOf(const grading::runner::ProgramRun &run,
                                      const grading::runner::ProgramRun &reference)
{
    if (!run.found || run.sourceProblem) {
        return std::nullopt;
    }
    if (!run.compiled.ok) {
        // Only the compiler's own refusal counts; a compiler that could not start or was stopped judged nothing.
        return run.compiled.process.exited() ? std::optional(PointVerdict::NotCompiled) : std::nullopt;
    }
    if (!run.run) {
        return std::nullopt;
    }
    switch (run.run->ending) {
    case platform::sandbox::Ending::Exited:
        return grading::runner::sameBehaviour(run, reference) ? PointVerdict::Same : PointVerdict::Different;
    case platform::sandbox::Ending::WallTime:
    case platform::sandbox::Ending::CpuTime:
        return PointVerdict::TimedOut;
    case platform::sandbox::Ending::NotStarted:
    case platform::sandbox::Ending::Stopped:
        return std::nullopt;
    case platform::sandbox::Ending::Signalled:
    case platform::sandbox::Ending::FileSize:
    case platform::sandbox::Ending::Output:
    case platform::sandbox::Ending::Processes:
        return PointVerdict::Failed;
    }
    return std::nullopt;
}

bool judgeable(const OpinionQuestion &question, qsizetype point)
{
    // At a point marked as depending on 16-bit int the fault, or the right form, shows only where int has 16 bits;
    // a run on this machine would mislead.
    return !question.earned.value(point) && !question.files.int16Points.value(point);
}

} // namespace

std::optional<OpinionQuestion> opinionQuestion(const paper::ClsSet &set, const grading::TcScoreClss &record,
                                               const QString &unpackFolder)
{
    const startup::QuestionInfo *info = startup::questionByNumber(record.PrgNumber());
    if (!info || !info->gradedByLines || record.ErrorStr().isEmpty()) {
        return std::nullopt;
    }
    std::optional<grading::runner::QuestionFiles> files;
    try {
        files = grading::runner::questionFiles(set, unpackFolder);
    } catch (const std::exception &) {
        return std::nullopt; // a scoring file that cannot be read: nothing to judge by
    }
    if (!files || files->reference.isEmpty() || files->marker.isEmpty()) {
        return std::nullopt;
    }
    QList<bool> earned;
    for (qsizetype i = 0; i < record.ErrorStr().size(); ++i) {
        earned.append(record.earned(i));
    }
    return OpinionQuestion{*files, record.ErrorStr(), earned, record.OriError()};
}

bool hasJudgeablePoints(const OpinionQuestion &question)
{
    for (qsizetype i = 0; i < question.errors.size(); ++i) {
        if (judgeable(question, i)) {
            return true;
        }
    }
    return false;
}

QString opinionLine(const PointOpinion &opinion)
{
    QString verdict;
    switch (opinion.verdict) {
    case PointVerdict::Same:
        verdict = QStringLiteral("你的程序运行结果与参考答案一致，但未按评分规则得分");
        break;
    case PointVerdict::Different:
        verdict = QStringLiteral("运行结果与参考答案不一致");
        break;
    case PointVerdict::NotCompiled:
        verdict = QStringLiteral("无法编译");
        break;
    case PointVerdict::TimedOut:
        verdict = QStringLiteral("运行超时");
        break;
    case PointVerdict::Failed:
        verdict = QStringLiteral("程序未能正常运行结束");
        break;
    }
    return QStringLiteral("第%1处：").arg(opinion.point) + verdict;
}

QString QuestionOpinion::text() const
{
    if (referenceFailed) {
        return QStringLiteral("参考答案程序在本机未能正常运行，无法给出运行对照。");
    }
    QStringList lines;
    for (const PointOpinion &p : points) {
        lines.append(opinionLine(p));
    }
    return lines.join(QLatin1Char('\n'));
}

// Each missed point is judged on its own: the reference answer with only that point's line replaced by the
// candidate's line, run on the question's own program (its main, its input files), against the reference answer's
// run. Running the candidate's whole program instead would let one wrong line decide every point, and a blank
// left open would make every other point "not compiled"; this way each line says what it does by itself. A line
// that is right only together with the candidate's other changes is judged as different: the reference answer
// around it is what the key compares with too.
QuestionOpinion judgeQuestion(const OpinionQuestion &question, const grading::runner::Settings &settings)
{
    QuestionOpinion opinion;
    if (!hasJudgeablePoints(question) || stopped(settings)) {
        return opinion;
    }
    const grading::runner::ProgramRun reference =
        grading::runner::compileAndRun(question.files.reference, question.files.inputs, settings);
    if (stopped(settings)) {
        return opinion;
    }
    if (!reference.ranToEnd()) {
        opinion.referenceFailed = true;
        return opinion;
    }
    for (qsizetype i = 0; i < question.errors.size(); ++i) {
        if (!judgeable(question, i)) {
            continue;
        }
        const grading::runner::ProgramRun run =
            grading::runner::runReferenceWith(question.files, static_cast<int>(i), question.answers.value(i), settings);
        if (stopped(settings)) {
            break;
        }
        if (const std::optional<PointVerdict> verdict = verdictOf(run, reference)) {
            opinion.points.append({static_cast<int>(i) + 1, *verdict});
        }
    }
    return opinion;
}

std::optional<QString> opinionUnavailable()
{
    if (!grading::runner::compilerAvailable()) {
        return QStringLiteral("未找到C编译器，无法给出运行对照。");
    }
    if (platform::sandbox::available() != platform::sandbox::Isolation::Namespaces) {
        return QStringLiteral("无法在隔离环境中运行程序，无法给出运行对照。");
    }
    return std::nullopt;
}

QString opinionPending()
{
    return QStringLiteral("正在运行对照…");
}

} // namespace zelt::review
