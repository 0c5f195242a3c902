/*
 * Checks the candidate's files just before the hand-in and turns what would silently cost marks
 * into warnings. handInFiles first turns the blank, modi and prog sets into file names: blank and
 * modi become line questions, each with its marker and hand-out copy, and prog gives the design
 * program and its result file. handInProblems then walks that description in question order. It
 * reports unsaved files first, then each line question's missing file, unfilled placeholders,
 * changed marker count and compile error, and finally the design program and its result file. Sets
 * or files that cannot be read are caught here and treated as absent, so no read failure reaches
 * the caller.
 */
#include "grading/HandInCheck.h"

#include "grading/EditorRun.h"
#include "grading/QuestionFiles.h"
#include "grading/QuestionMarks.h"
#include "paper/QuestionSet.h"
#include "platform/CodeFile.h"
#include "platform/Failure.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QFileInfo>

namespace zelt::grading::editor
{

namespace
{

// The name a path ends with; bank paths may separate with "\".
QString baseName(const QString &path)
{
    // When neither separator occurs, lastIndexOf gives -1 and the whole path is kept. For
    // "A\B/BLANK1.C" the index is 3, giving "BLANK1.C".
    const qsizetype at = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(at + 1);
}

// Host path of the hand-out copy of fileName among the set's hand-out files; empty when there is none.
QString handOutOf(const paper::ClsSet &set, const QString &fileName)
{
    // A set whose hand-out list cannot be read yields an empty path, so the marker comparison in
    // handInProblems is skipped for it.
    try {
        const QStringList files = set.TestTWJ();
        for (const QString &file : files) {
            if (baseName(file).compare(fileName, Qt::CaseInsensitive) == 0) {
                return platform::paths::hostPath(file);
            }
        }
    } catch (const platform::Failure &) {
    }
    return QString();
}

// A missing file and an unreadable one both give nothing, and both are reported as missing from
// the examinee folder.
std::optional<QString> textOf(const QString &hostPath)
{
    try {
        return platform::readCodeFile(hostPath).text;
    } catch (const platform::Failure &) {
        return std::nullopt;
    }
}

// The compiler's first error about the program (its text, with the line where known), or nothing when it compiles
// (or the compiler could not be run).
std::optional<desk::editor::Diagnostic> compileError(const QString &source, const runner::Settings &settings)
{
    runner::Settings s = settings;
    s.compileOnly = true;
    const runner::ProgramRun r = runner::compileAndRun(source, {}, s);
    // No warning results when the compile succeeded, and none when the compiler did not exit by
    // itself (not started, stopped or over a limit).
    if (r.compiled.ok || r.compiled.process.ending != platform::sandbox::Ending::Exited) {
        return std::nullopt;
    }
    const QList<desk::editor::Diagnostic> diagnostics =
        parseCompilerMessages(platform::gbk::decode(r.compiled.process.standardError), r.sourceName);
    for (const desk::editor::Diagnostic &d : diagnostics) {
        if (d.kind == desk::editor::Diagnostic::Kind::Error) {
            return d;
        }
    }
    // A default Diagnostic marks a failed compile with no parsed error; checkCompiles then gives
    // the plain "cannot compile" warning when its text is empty.
    return desk::editor::Diagnostic();
}

void checkCompiles(const QString &source, const QString &name, const runner::Settings &settings,
                   QList<desk::editor::HandInWarning> &warnings)
{
    if (const std::optional<desk::editor::Diagnostic> error = compileError(source, settings)) {
        if (error->text.isEmpty()) {
            warnings.append({name + QStringLiteral(" 无法编译"), name, 0});
        } else {
            // A line of 0 or less is unknown, so the "第n行" prefix is left out.
            const QString place = error->line > 0 ? QStringLiteral("第%1行 ").arg(error->line) : QString();
            warnings.append({name + QStringLiteral(" 无法编译：") + place + error->text, name, error->line});
        }
    }
}

} // namespace

HandInFiles handInFiles(const paper::ClsSet *blank, const paper::ClsSet *modi, const paper::ClsSet *prog,
                        const QString &examineeFolder)
{
    HandInFiles files;
    files.examineeFolder = examineeFolder;
    // Only blank and modi are line questions; the pointer comparison with blank below marks the
    // fill-in one.
    const paper::ClsSet *lineSets[] = {blank, modi};
    for (const paper::ClsSet *set : lineSets) {
        if (!set) {
            continue;
        }
        const std::optional<runner::QuestionFiles> q = runner::questionFiles(*set);
        // A set without readable question files is left out rather than reported.
        if (!q) {
            continue;
        }
        files.lineQuestions.append({q->sourceName, q->marker, handOutOf(*set, q->sourceName), set == blank});
    }
    if (prog) {
        if (const std::optional<runner::QuestionFiles> q = runner::questionFiles(*prog)) {
            files.designFile = q->sourceName;
            // The result file name is derived from the scoring file, not from the program.
            files.resultFile = runner::resultFileName(q->scoringFile);
        }
    }
    return files;
}

QList<desk::editor::HandInWarning> handInProblems(const HandInFiles &files, const QStringList &unsavedFiles,
                                                  const runner::Settings &settings)
{
    QList<desk::editor::HandInWarning> warnings;
    // Unsaved-change warnings come first, ahead of the question warnings.
    for (const QString &name : unsavedFiles) {
        warnings.append({name + QStringLiteral(" 有未保存的修改"), name, 0});
    }
    for (const HandInFiles::LineQuestion &q : files.lineQuestions) {
        const QString path = runner::fileIn(files.examineeFolder, q.fileName);
        // An empty path from fileIn means the file is not in the folder, so it is not read.
        const std::optional<QString> text = path.isEmpty() ? std::nullopt : textOf(path);
        if (!text) {
            warnings.append({QStringLiteral("考生文件夹中没有 ") + q.fileName, q.fileName, 0});
            continue;
        }
        const QList<desk::editor::Mark> marks = questionMarks(*text, q.marker);
        if (q.fillIn) {
            QStringList left;
            int firstLine = 0;
            for (const desk::editor::Mark &m : marks) {
                if (m.kind == desk::editor::Mark::Kind::Placeholder) {
                    // Only the first placeholder's line is kept, so the warning leads to the
                    // earliest blank.
                    firstLine = firstLine > 0 ? firstLine : m.line;
                    left.append(QStringLiteral("第%1行 ").arg(m.line) +
                                text->section(QLatin1Char('\n'), m.line - 1, m.line - 1).mid(m.column - 1, m.length));
                }
            }
            if (!left.isEmpty()) {
                warnings.append({q.fileName + QStringLiteral(" 中还有未填的空：") + left.join(QStringLiteral("、")),
                                 q.fileName, firstLine});
            }
        }
        if (!q.handOut.isEmpty()) {
            if (const std::optional<QString> handedOut = textOf(q.handOut)) {
                // Answers are matched to scoring points by position, so a different count of
                // answer places shifts every later answer.
                const int before = answerPlaces(*handedOut, q.marker);
                const int now = answerPlaces(*text, q.marker);
                if (before != now) {
                    warnings.append(
                        {q.fileName + QStringLiteral(" 的标记行与发下的文件不同（发下时%1处答案，现在%2处）：答案会"
                                                     "对应到错误的得分点，请恢复标记行")
                                          .arg(before)
                                          .arg(now),
                         q.fileName, 0});
                }
            }
        }
        // The file path is passed, not the text read above, because compileAndRun reads and copies
        // the source file itself.
        checkCompiles(path, q.fileName, settings, warnings);
    }
    if (!files.designFile.isEmpty()) {
        const QString program = runner::fileIn(files.examineeFolder, files.designFile);
        // A missing program still lets the result-file check run, but the staleness test below
        // needs the program's path.
        if (program.isEmpty()) {
            warnings.append({QStringLiteral("考生文件夹中没有 ") + files.designFile, files.designFile, 0});
        } else {
            checkCompiles(program, files.designFile, settings, warnings);
        }
        if (!files.resultFile.isEmpty()) {
            const QString result = runner::fileIn(files.examineeFolder, files.resultFile);
            if (result.isEmpty()) {
                warnings.append({QStringLiteral("考生文件夹中没有 %1：请编译运行 %2，由程序写出 %1")
                                     .arg(files.resultFile, files.designFile),
                                 files.designFile, 0});
            } else if (!program.isEmpty() && QFileInfo(result).lastModified() < QFileInfo(program).lastModified()) {
                warnings.append(
                    {QStringLiteral("%1 比 %2 旧：修改程序后没有重新运行").arg(files.resultFile, files.designFile),
                     files.designFile, 0});
            }
        }
    }
    return warnings;
}

QStringList handInWarnings(const HandInFiles &files, const QStringList &unsavedFiles, const runner::Settings &settings)
{
    return desk::editor::warningTexts(handInProblems(files, unsavedFiles, settings));
}

} // namespace zelt::grading::editor
