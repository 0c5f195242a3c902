/*
 * Gathers what the runner needs from one question set: the first C source among the hand-out files
 * becomes the candidate's program, the other hand-out files become inputs, and the first C source
 * among the answers becomes the reference. The scoring file then supplies the marker, which points
 * depend on 16-bit int, and the reference line at each answer place. questionFiles gives nullopt
 * when the set cannot be read or hands out no C source. fileIn and resultFileName resolve names
 * inside a folder and read the design result file for the other runner files.
 */
#include "grading/QuestionFiles.h"

#include "grading/ProgramFiles.h"
#include "grading/ScoringFile.h"
#include "grading/TcGrade.h"
#include "paper/QuestionSet.h"
#include "platform/Failure.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace zelt::grading::runner
{

using namespace detail;

namespace
{

bool isCSource(const QString &name)
{
    // The comparison ignores case, so both "PROG1.C" and "prog1.c" count as C sources.
    return name.endsWith(QLatin1String(".c"), Qt::CaseInsensitive);
}

} // namespace

std::optional<QuestionFiles> questionFiles(const paper::ClsSet &set, const QString &unpackFolder)
{
    QuestionFiles q;
    q.unpackFolder = unpackFolder;
    QStringList handOut;
    QStringList answers;
    // A Failure from any of the set's lists or the scoring path yields nullopt, so a caller never
    // gets a half-filled QuestionFiles.
    try {
        handOut = set.TestTWJ();
        answers = set.TestDA();
        q.scoringFile = platform::paths::hostPath(set.TestDFD());
    } catch (const platform::Failure &) {
        return std::nullopt;
    }
    for (const QString &file : handOut) {
        // Only the first C source is the candidate's program. A later C source in the hand-out is
        // treated as an input and copied into the run folder like IN.DAT.
        if (q.sourceName.isEmpty() && isCSource(baseName(file))) {
            q.sourceName = baseName(file);
        } else {
            q.inputs.append(platform::paths::hostPath(file));
        }
    }
    if (q.sourceName.isEmpty()) {
        return std::nullopt;
    }
    // Only the first C source among the answers is used. With none, reference stays empty and
    // referenceLines is never filled.
    for (const QString &file : answers) {
        if (isCSource(baseName(file))) {
            q.reference = platform::paths::hostPath(file);
            break;
        }
    }
    // The line questions' marks of 16-bit points and the reference lines at the answer places.
    const scoring::ScoringFile points = scoring::ScoringFile::parse(
        platform::gbk::decode(readFile(q.scoringFile, QFileInfo(q.scoringFile).absolutePath())));
    q.marker = points.firstMarker();
    for (qsizetype i = 0; i < points.size(); ++i) {
        // int16Points gets one entry per scoring point, in the scoring file's order, true only for
        // lineKind "C16".
        q.int16Points.append(points.field(i, scoring::lineKind) == QLatin1String("C16"));
    }
    // When filled, referenceLines has exactly one entry per scoring point. With 3 points but only
    // 2 answer places found, the third entry is an empty string.
    if (!q.marker.isEmpty() && !q.reference.isEmpty()) {
        const QStringList lines = referenceProgramLines(q.reference);
        for (qsizetype i = 0; i < points.size(); ++i) {
            const qsizetype at = TcGrade::AnswerLineIndex(lines, q.marker, int(i));
            q.referenceLines.append(at >= 0 ? lines[at] : QString());
        }
    }
    return q;
}

QString fileIn(const QString &folder, const QString &name)
{
    // A name that isContainedRelative rejects gives an empty path, so no lookup can reach outside
    // folder.
    if (!platform::paths::isContainedRelative(name)) {
        return {};
    }
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    // An exact match is taken first. Otherwise regular, hidden and system entries are scanned
    // ignoring case, and the first hit in listing order wins.
    if (QFileInfo(exact).isFile()) {
        return exact;
    }
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return dir.filePath(entry);
        }
    }
    return {};
}

QString resultFileName(const QString &scoringFile)
{
    // The scoring file is read and parsed anew on every call; nothing is cached.
    return scoring::ScoringFile::parse(
               platform::gbk::decode(readFile(scoringFile, QFileInfo(scoringFile).absolutePath())))
        .resultFile();
}

} // namespace zelt::grading::runner
