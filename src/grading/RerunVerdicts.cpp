/*
 * Reruns candidate programs and checks them against the reference answer's run. For design
 * questions, runDesignProgram compiles and runs the program, and repeatDesignProgram repeats it
 * when the result file differs. gradeDesignRerun then grades the rerun's folder with TcGrade and
 * checks the handed-in result file against it. For line questions, checkBehaviour compares
 * whole-program behaviour, and checkLineQuestion also runs the reference with each accepted but
 * differing answer line swapped in. Those runs are cached in AcceptedRuns, which may be shared
 * between threads.
 */
#include "grading/RerunVerdicts.h"

#include "grading/CLineMatch.h"
#include "grading/ProgramFiles.h"
#include "grading/TcGrade.h"
#include "grading/TcScoreClss.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zelt::grading::runner
{

using namespace detail;

namespace
{

QByteArray withUnixLineEnds(QByteArray bytes)
{
    // Only CRLF pairs become LF; a lone CR is kept.
    bytes.replace("\r\n", "\n");
    return bytes;
}

} // namespace

ProgramRun runDesignProgram(const QuestionFiles &question, const QString &candidateFolder, const Settings &settings)
{
    QString source = fileIn(candidateFolder, question.sourceName);
    if (source.isEmpty() && platform::paths::isContainedRelative(question.sourceName)) {
        // Something of that name that is no regular file (a FIFO, a device, a folder, a dangling link): reading it
        // says what it is.
        const QString exact = QDir(candidateFolder).filePath(question.sourceName);
        // exists() is false for a dangling link, hence the separate isSymLink test.
        if (QFileInfo(exact).exists() || QFileInfo(exact).isSymLink()) {
            source = exact;
        }
    }
    // found stays false and nothing is compiled or run; reason() then explains the missing
    // program.
    if (source.isEmpty()) {
        ProgramRun r;
        r.sourceName = question.sourceName;
        return r;
    }
    return compileAndRun(source, question.inputs, settings);
}

bool sameResultFile(const ProgramRun &run, const ProgramRun &reference, const QString &resultFile)
{
    const auto fileOf = [&resultFile](const ProgramRun &r) -> std::optional<QByteArray> {
        // The result file is looked up ignoring case among the written files; QMap keeps keys
        // sorted, so the first such key wins.
        for (auto it = r.written.cbegin(); it != r.written.cend(); ++it) {
            if (it.key().compare(resultFile, Qt::CaseInsensitive) == 0) {
                return withUnixLineEnds(it.value());
            }
        }
        return std::nullopt;
    };
    const std::optional<QByteArray> expected = fileOf(reference);
    // False when either run did not end by itself or the reference wrote no result file. A
    // candidate that wrote none gives nullopt, which never equals a present expected file.
    return run.ranToEnd() && reference.ranToEnd() && expected && fileOf(run) == expected;
}

RunsDisagree repeatDesignProgram(const ProgramRun &first, const ProgramRun &reference, const QuestionFiles &question,
                                 const QString &candidateFolder, const Settings &settings)
{
    const QString resultFile = resultFileName(question.scoringFile);
    // No repetition when the reference failed, since there is nothing to compare, or when the
    // first run already matches. An empty RunsDisagree means the runs agree.
    if (!reference.ranToEnd() || sameResultFile(first, reference, resultFile)) {
        return {};
    }
    // Each rerun goes through runDesignProgram with the same settings, so it starts from a fresh
    // folder.
    return repeatRuns(
        first, [&] { return runDesignProgram(question, candidateFolder, settings); },
        [&](const ProgramRun &r) {
            if (sameResultFile(r, reference, resultFile)) {
                return QStringLiteral("结果文件与参考答案的一致");
            }
            if (r.ranToEnd()) {
                return QStringLiteral("运行结束，结果文件与参考答案的不同");
            }
            return r.reason();
        });
}

DesignRerun gradeDesignRerun(ProgramRun run, const QuestionFiles &question, const QString &candidateFolder)
{
    DesignRerun d;
    d.program = std::move(run);
    d.resultFile = resultFileName(question.scoringFile);
    d.outputCut = d.program.outputCut();
    // Grading happens only for a completed run with a folder; otherwise score and errors keep
    // DesignRerun's initial values.
    if (d.program.ranToEnd() && d.program.folder) {
        TcGrade::GradingContext context;
        // TcGrade reads the rerun's folder as the examinee folder, so the files this run wrote are
        // what get graded.
        context.examineeFolder = d.program.folder->path();
        context.unpackFolder = question.unpackFolder;
        const TcGrade::GradedQuestion graded = TcGrade::GradeProgQuestion(question.scoringFile, context);
        d.score = graded.gGradeTotal;
        d.errors = graded.gPointErrors;
    }

    const QString handedIn = fileIn(candidateFolder, d.resultFile);
    d.handedInMissing = handedIn.isEmpty();
    if (!d.handedInMissing) {
        const QString rerunFile = d.program.folder ? fileIn(d.program.folder->path(), d.resultFile) : QString();
        // When the rerun wrote no result file, rerun is empty, so any non-empty handed-in file
        // counts as different.
        const QByteArray rerun = rerunFile.isEmpty() ? QByteArray() : readFile(rerunFile, d.program.folder->path());
        // A program built by Turbo C writes DOS line ends, one built here Unix ones: only the text counts.
        d.handedInDiffers =
            d.program.ranToEnd() && withUnixLineEnds(readFile(handedIn, candidateFolder)) != withUnixLineEnds(rerun);
        const QString source = fileIn(candidateFolder, question.sourceName);
        // Older means an earlier modification time than the program file; false when the program
        // file is not found.
        d.handedInOlder = !source.isEmpty() && QFileInfo(handedIn).lastModified() < QFileInfo(source).lastModified();
    }
    return d;
}

QString DesignRerun::flagText() const
{
    QStringList flags;
    if (handedInMissing) {
        flags.append(QStringLiteral("考生文件夹中没有结果文件") + resultFile);
    }
    if (handedInDiffers) {
        flags.append(QStringLiteral("交上的") + resultFile + QStringLiteral("与重新运行的结果不同"));
    }
    if (handedInOlder) {
        flags.append(QStringLiteral("交上的") + resultFile + QStringLiteral("比程序文件旧"));
    }
    if (outputCut) {
        flags.append(QStringLiteral("程序在屏幕上的输出超过 %1 字节，超出部分未保存（考试中照常显示）")
                         .arg(program.runLimits.outputBytes));
    }
    if (runs.disagree()) {
        flags.append(runs.text());
    }
    // Empty when no flag is set.
    return flags.join(QStringLiteral("；"));
}

namespace
{

// What one run of a line question's program gave, against the reference answer's run.
QString describeAgainst(const ProgramRun &run, const ProgramRun &reference)
{
    // The three texts tell a repeated run that matches, one that ended differently, and one that
    // did not end.
    if (sameBehaviour(run, reference)) {
        return QStringLiteral("与参考答案一致");
    }
    if (run.ranToEnd()) {
        return QStringLiteral("运行结束，结果与参考答案不一致");
    }
    return run.reason();
}

} // namespace

BehaviourCheck checkBehaviour(const QuestionFiles &question, const ProgramRun &reference,
                              const QString &candidateFolder, const Settings &settings)
{
    BehaviourCheck c;
    const QString source = fileIn(candidateFolder, question.sourceName);
    // The checks run in order: missing program, then failed reference, then the candidate's own
    // run. With a failed reference, candidate is left as default-constructed.
    if (source.isEmpty()) {
        c.candidate.sourceName = question.sourceName;
        c.verdict = BehaviourCheck::Verdict::NoProgram;
        return c;
    }
    if (!reference.ranToEnd()) {
        c.verdict = BehaviourCheck::Verdict::ReferenceFailed;
        return c;
    }
    c.candidate = compileAndRun(source, question.inputs, settings);
    if (!c.candidate.ranToEnd()) {
        c.verdict = BehaviourCheck::Verdict::Failed;
    } else {
        c.verdict =
            sameBehaviour(c.candidate, reference) ? BehaviourCheck::Verdict::Same : BehaviourCheck::Verdict::Different;
    }
    // Failed and Different runs are repeated too; if the repeats disagree, RunsDisagree replaces
    // the earlier verdict.
    if (c.verdict != BehaviourCheck::Verdict::Same) {
        c.runs = repeatRuns(
            c.candidate, [&] { return compileAndRun(source, question.inputs, settings); },
            [&](const ProgramRun &r) { return describeAgainst(r, reference); });
        if (c.runs.disagree()) {
            c.verdict = BehaviourCheck::Verdict::RunsDisagree;
        }
    }
    return c;
}

ProgramRun runReferenceWith(const QuestionFiles &question, int point, const QString &line, const Settings &settings)
{
    QStringList lines = referenceProgramLines(question.reference);
    const qsizetype at = TcGrade::AnswerLineIndex(lines, question.marker, point);
    ProgramRun r;
    r.sourceName = question.sourceName;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelt-line-XXXXXX"));
    // A returned run with found false means there was no answer place at point, no temporary
    // folder, or no write; the source is never compiled.
    if (at < 0 || !dir.isValid()) {
        return r;
    }
    // Only the answer place at point changes; the rest of the reference is written back in GBK
    // with CRLF line ends.
    lines[at] = line;
    const QString source = dir.filePath(question.sourceName);
    if (!writeFile(source, platform::gbk::encode(lines.join(QStringLiteral("\r\n"))))) {
        return r;
    }
    // The temporary folder is removed on return; compileAndRun has already copied the source into
    // its own fresh folder.
    return compileAndRun(source, question.inputs, settings);
}

LineAnswers lineAnswers(const TcScoreClss &record)
{
    LineAnswers a;
    // earned has one entry per ErrorStr entry, lines comes from OriError, and the two lengths are
    // not forced to match.
    for (qsizetype i = 0; i < record.ErrorStr().size(); ++i) {
        a.earned.append(record.earned(i));
    }
    a.lines = record.OriError();
    return a;
}

bool AcceptedRuns::sameAsReference(const QuestionFiles &question, const ProgramRun &reference, int point,
                                   const QString &line, const Settings &settings)
{
    // The key joins reference path, point and line, so each answer line at one point of one
    // reference is run once. The lock is released during the run, so two threads may both run the
    // same key; the later insert stores the same result.
    const QString key = question.reference + QLatin1Char('\n') + QString::number(point) + QLatin1Char('\n') + line;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_same.constFind(key);
        if (found != m_same.cend()) {
            return *found;
        }
    }
    const bool same = sameBehaviour(runReferenceWith(question, point, line, settings), reference);
    const std::lock_guard lock(m_mutex);
    m_same.insert(key, same);
    return same;
}

std::optional<BehaviourCheck> checkLineQuestion(const QuestionFiles &question, const ProgramRun &reference,
                                                const QString &candidateFolder, const LineAnswers &answers,
                                                AcceptedRuns &accepted, const Settings &settings)
{
    bool refused = false;
    bool refused16 = false;
    // refused is true if any point was not earned; refused16 if any such point is a C16 point.
    // value(i) gives false past the end of int16Points.
    for (qsizetype i = 0; i < answers.earned.size(); ++i) {
        if (!answers.earned[i]) {
            refused = true;
            refused16 = refused16 || question.int16Points.value(i);
        }
    }
    BehaviourCheck c;
    if (refused) {
        c = checkBehaviour(question, reference, candidateFolder, settings);
        // The fault or the correct form at that point may show only with 16-bit int: a program that runs like the
        // reference answer here may still be wrong (or right) there. Whatever else happened is reported as it is.
        if (refused16 && c.verdict == BehaviourCheck::Verdict::Same) {
            c.verdict = BehaviourCheck::Verdict::Int16;
        }
    }
    // Only earned, non-16-bit points are checked, and only when the reference itself ran to its
    // end.
    if (reference.ranToEnd()) {
        for (qsizetype i = 0; i < answers.earned.size() && i < answers.lines.size(); ++i) {
            if (!answers.earned[i] || question.int16Points.value(i)) {
                continue;
            }
            const QString &line = answers.lines[i];
            const QString referenceLine = question.referenceLines.value(i);
            const std::optional<QString> form = cline::normalForm(line);
            // A line with no normal form is skipped only when it equals the reference line
            // exactly.
            if (line == referenceLine || (form && form == cline::normalForm(referenceLine))) {
                continue;
            }
            if (!accepted.sameAsReference(question, reference, int(i), line, settings)) {
                c.acceptedDiffering.append(QStringLiteral("第%1处 ").arg(i + 1) + line.trimmed());
            }
        }
    }
    // With every point earned and every accepted line behaving like the reference, there is
    // nothing to report.
    if (!refused && c.acceptedDiffering.isEmpty()) {
        return std::nullopt;
    }
    // Nothing was refused, so checkBehaviour never ran; candidate carries only the source name for
    // the text.
    if (!refused) {
        c.verdict = BehaviourCheck::Verdict::AcceptedDiffers;
        c.candidate.sourceName = question.sourceName;
    }
    return c;
}

QString BehaviourCheck::text() const
{
    QString s = verdictText();
    // The list is appended only here, because the AcceptedDiffers verdict text already contains
    // it.
    if (verdict != Verdict::AcceptedDiffers && !acceptedDiffering.isEmpty()) {
        s +=
            QStringLiteral("；得分的答案行在参考答案中运行结果不一致：") + acceptedDiffering.join(QStringLiteral("、"));
    }
    return s;
}

QString BehaviourCheck::verdictText() const
{
    switch (verdict) {
    case Verdict::Same:
        return QStringLiteral("程序运行结果与参考答案一致");
    case Verdict::Different:
        return QStringLiteral("程序运行结果与参考答案不一致");
    case Verdict::Failed:
        return QStringLiteral("程序未能正常运行：") + candidate.reason();
    case Verdict::NoProgram:
        return QStringLiteral("考生文件夹中没有程序文件 ") + candidate.sourceName;
    case Verdict::ReferenceFailed:
        return QStringLiteral("参考答案程序未能运行，无法比较");
    case Verdict::Int16:
        return QStringLiteral("未得分的答案行取决于16位int，本机运行无法判断");
    case Verdict::AcceptedDiffers:
        return QStringLiteral("得分的答案行在参考答案中运行结果不一致：") +
               acceptedDiffering.join(QStringLiteral("、"));
    case Verdict::RunsDisagree:
        return runs.text();
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString verdictName(BehaviourCheck::Verdict verdict)
{
    // Short lowercase names, one per verdict, for machine-readable output.
    switch (verdict) {
    case BehaviourCheck::Verdict::Same:
        return QStringLiteral("same");
    case BehaviourCheck::Verdict::Different:
        return QStringLiteral("different");
    case BehaviourCheck::Verdict::Failed:
        return QStringLiteral("failed");
    case BehaviourCheck::Verdict::NoProgram:
        return QStringLiteral("no-program");
    case BehaviourCheck::Verdict::ReferenceFailed:
        return QStringLiteral("reference-failed");
    case BehaviourCheck::Verdict::Int16:
        return QStringLiteral("int16");
    case BehaviourCheck::Verdict::AcceptedDiffers:
        return QStringLiteral("accepted-differs");
    case BehaviourCheck::Verdict::RunsDisagree:
        return QStringLiteral("runs-disagree");
    }
    return {};
}

} // namespace zelt::grading::runner
