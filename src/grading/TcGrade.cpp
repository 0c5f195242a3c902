#include "grading/TcGrade.h"

#include "grading/CLineMatch.h"
#include "grading/Integer16.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/ProcessState.h"
#include "startup/FileServices.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Scoring-point files: records separated by "###", fields by "@@@"; no piece is trimmed.
//
// A record of a line question needs six fields (kind, file, marks, marker, expected, error text), a record of
// the prog question four (result file, marks, expected, error text). A record with fewer fields, such as the
// empty record after a trailing "###", still counts as a scoring point but is never earned: score 0 and an
// empty error text (it has no error-text field). Its file and marker fields are still used for collecting the
// answer lines when it has them.
//
// Sums are 16-bit: an addition whose result would leave -32768..32767 is skipped like any failing grading step,
// so the total keeps the sum reached before it. Real scoring-point files never come near that range.
//
// Besides "1" (token match) and every other kind text (containment match), the kinds "C" and "C16" select the
// strict comparison of C lines (CLineMatch.h); "C16" marks a point whose fault or correct form depends on 16-bit
// int. Scoring-point files of the original format use digits only.
//
// A file name from a scoring-point file that would leave the examinee folder (absolute, drive letter, "..") is
// never opened: a line question then collects no answer lines from it, and the prog question treats its result
// file as unreadable.

namespace zelt::TcGrade
{

qint16 gGradeTotal = 0;
QList<qint16> gPointScores;
QStringList gPointErrors;
QStringList gPointAnswers;
QStringList gPointKeys;
QString gGradeBuffer;
QStringList gPointRecords;
QStringList gPointFields;

namespace
{
const ProcessStore moduleVariables([] {
    gGradeTotal = 0;
    gPointScores.clear();
    gPointErrors.clear();
    gPointAnswers.clear();
    gPointKeys.clear();
    gGradeBuffer.clear();
    gPointRecords.clear();
    gPointFields.clear();
});
} // namespace

namespace
{

// Per thread: grading keeps its results in module variables and runs on one thread at a time.
thread_local SetFileCache *activeCache = nullptr;
thread_local UnreadFiles *activeUnread = nullptr;

// Reads a text file for grading; a file that is there but cannot be read is listed in activeUnread. Rethrows
// every failure, so that the caller's continue-on-error handling stays as it is.
QString gradingText(const QString &path, const QString &within)
{
    try {
        return ReadWholeFile(path, within);
    } catch (const platform::ReadFailure &f) {
        if (activeUnread && f.problem() != platform::ReadProblem::Missing) {
            const bool known = std::any_of(activeUnread->files.cbegin(), activeUnread->files.cend(),
                                           [&](const UnreadFile &u) { return u.path == path; });
            if (!known) {
                activeUnread->files.append({path, f.problem()});
            }
        }
        throw;
    }
}

// The folder a link of a set file must stay in: the unpack folder for a file inside it (where the drawn set
// lives), otherwise the file's own folder.
QString setFolder(const QString &setFile)
{
    const QString file = QDir::cleanPath(paths::hostPath(setFile));
    if (!G().ResTempFolder.isEmpty()) {
        const QString unpack = QDir::cleanPath(paths::hostPath(G().ResTempFolder));
        if (file.startsWith(unpack + QLatin1Char('/'))) {
            return unpack;
        }
    }
    return QFileInfo(file).path();
}

const QString recordSeparator = QStringLiteral("###");
const QString fieldSeparator = QStringLiteral("@@@");
const QString tokenSeparator = QStringLiteral("@@");
const QChar variantSeparator = QLatin1Char('$');
const QString foundMarker = QStringLiteral("***found***");

constexpr qsizetype lineFieldCount = 6;
constexpr qsizetype progFieldCount = 4;

// Cuts text at every separator. An empty text gives no pieces at all; otherwise empty pieces are kept.
QStringList cut(const QString &text, const QString &separator)
{
    if (text.isEmpty()) {
        return {};
    }
    return text.split(separator);
}

// The empty text is contained in every text, the empty one included.
bool contains(QStringView text, QStringView part)
{
    return part.isEmpty() || text.contains(part);
}

// Calls f(piece) for each piece of text cut at every separator, as cut() gives them, without copying.
template <typename F> void forEachPiece(QStringView text, QStringView separator, F &&f)
{
    if (text.isEmpty()) {
        return;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            f(text.sliced(from));
            return;
        }
        f(text.sliced(from, at - from));
        from = at + separator.size();
    }
}

void removeFirst(QString &text, QStringView part)
{
    if (part.isEmpty()) {
        return;
    }
    const qsizetype at = text.indexOf(part);
    if (at >= 0) {
        text.remove(at, part.size());
    }
}

// The marks of an earned point; a field that is not a 16-bit number gives 0.
qint16 marksOf(const QString &field)
{
    qint16 marks = 0;
    continueOnError([&] { marks = integer16::fromText(field); });
    return marks;
}

qint16 sum16(const QList<qint16> &values)
{
    int total = 0;
    for (const qint16 v : values) {
        const int next = total + v;
        if (next >= -32768 && next <= 32767) {
            total = next;
        }
    }
    return static_cast<qint16>(total);
}

// Appends the first non-empty line after each line containing marker to gGradeBuffer, "@@@"-joined.
void collectFrom(const QString &path, const QString &marker, const QString &within)
{
    QString text;
    if (!continueOnError([&] { text = gradingText(path, within); })) {
        return;
    }
    // The lines that hold the marker are found by searching the whole text for it: nextMarker is the first place
    // of the marker at or after the start of the line in hand. A place that runs past the line's end (over a line
    // break) is not in the line, nor is any later one.
    qsizetype nextMarker = marker.isEmpty() ? 0 : text.indexOf(marker);
    bool answerPending = false;
    ForEachLine(text, [&](QStringView line) {
        if (answerPending && !line.isEmpty()) {
            if (gGradeBuffer.isEmpty()) {
                gGradeBuffer = line.toString();
            } else {
                gGradeBuffer += fieldSeparator;
                gGradeBuffer += line;
            }
            answerPending = false;
        }
        if (marker.isEmpty()) {
            answerPending = true;
            return;
        }
        const qsizetype lineStart = line.data() - text.constData();
        while (nextMarker >= 0 && nextMarker < lineStart) {
            nextMarker = text.indexOf(marker, nextMarker + 1);
        }
        if (nextMarker >= 0 && nextMarker + marker.size() <= lineStart + line.size()) {
            answerPending = true;
        }
    });
}

// The line must consist of the expected tokens and nothing else but parentheses, tabs and spaces.
bool tokenMatch(QString line, const QString &expected)
{
    bool matched = true;
    forEachPiece(expected, tokenSeparator, [&](QStringView token) {
        if (!matched) {
            return;
        }
        const qsizetype firstDollar = token.indexOf(variantSeparator);
        if (firstDollar < 0) {
            if (!contains(line, token)) {
                matched = false;
                return;
            }
            removeFirst(line, token);
            return;
        }
        const QStringView first = token.first(firstDollar);
        const QStringView rest = token.sliced(firstDollar + 1);
        const qsizetype secondDollar = rest.indexOf(variantSeparator);
        const QStringView second = secondDollar < 0 ? rest : rest.first(secondDollar);
        if (!contains(line, first) && !contains(line, second)) {
            matched = false;
            return;
        }
        removeFirst(line, first);
        removeFirst(line, second);
    });
    if (!matched) {
        return false;
    }
    line.remove(QLatin1Char('('));
    line.remove(QLatin1Char(')'));
    line.remove(QLatin1Char('\t'));
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line[from] == QLatin1Char(' ')) {
        ++from;
    }
    while (to > from && line[to - 1] == QLatin1Char(' ')) {
        --to;
    }
    return from == to;
}

// Spaces and tabs are removed from the line only; "$" separates alternatives of which one must occur.
bool containmentMatch(QString line, const QString &expected)
{
    RemoveSpaces(line);
    line.remove(QLatin1Char('\t'));
    if (expected.contains(variantSeparator)) {
        bool found = false;
        forEachPiece(expected, QStringView(&variantSeparator, 1),
                     [&](QStringView alternative) { found = found || contains(line, alternative); });
        return found;
    }
    return contains(line, expected);
}

// "$" separates texts that must all occur.
bool allOccur(const QString &text, const QString &expected)
{
    if (!expected.contains(variantSeparator)) {
        return contains(text, expected);
    }
    bool all = true;
    forEachPiece(expected, QStringView(&variantSeparator, 1),
                 [&](QStringView part) { all = all && contains(text, part); });
    return all;
}

// The fields of each record in gPointRecords and the marks it gives when earned (a line question's in field 2,
// the prog question's in field 1), worked out once per reading of the scoring-point file.
QList<QStringList> recordFields;
QList<qint16> lineMarks;
QList<qint16> progMarks;

void readRecords(const QString &scoringFile)
{
    gPointRecords.clear();
    recordFields.clear();
    lineMarks.clear();
    progMarks.clear();
    if (activeCache) {
        const auto cached = activeCache->records.constFind(scoringFile);
        if (cached != activeCache->records.cend()) {
            gPointRecords = cached->records;
            recordFields = cached->fields;
            lineMarks = cached->lineMarks;
            progMarks = cached->progMarks;
            return;
        }
    }
    if (continueOnError(
            [&] { gPointRecords = cut(gradingText(scoringFile, setFolder(scoringFile)), recordSeparator); })) {
        recordFields.reserve(gPointRecords.size());
        for (const QString &record : std::as_const(gPointRecords)) {
            recordFields.append(cut(record, fieldSeparator));
            lineMarks.append(marksOf(recordFields.last().value(2)));
            progMarks.append(marksOf(recordFields.last().value(1)));
        }
        if (activeCache) {
            activeCache->records.insert(scoringFile, {gPointRecords, recordFields, lineMarks, progMarks});
        }
    }
}

void allocateResults()
{
    const qsizetype n = gPointRecords.size();
    gPointScores = QList<qint16>(n, 0);
    gPointErrors = QStringList();
    gPointErrors.resize(n);
}

void gradeLinePoint(qsizetype i, const QStringList &answers)
{
    const QStringList &f = gPointFields;
    if (f.size() < lineFieldCount) {
        return;
    }
    if (i >= answers.size()) {
        gPointErrors[i] = f[5];
        return;
    }
    const QString &kind = f[0];
    bool earned = false;
    if (kind == QLatin1String("1")) {
        earned = tokenMatch(answers[i], f[4]);
    } else if (isCLineKind(kind)) {
        earned = cline::matches(answers[i], f[4]);
    } else {
        earned = containmentMatch(answers[i], f[4]);
    }
    if (earned) {
        gPointScores[i] = lineMarks.value(i);
    } else {
        gPointErrors[i] = f[5];
    }
}

enum class ResultFile { Read, Missing, Unreadable };

} // namespace

qsizetype AnswerLineIndex(const QStringList &lines, const QString &marker, int answer)
{
    bool pending = false;
    int taken = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (pending && !lines[i].isEmpty()) {
            if (taken == answer) {
                return i;
            }
            ++taken;
            pending = false;
        }
        if (lines[i].contains(marker)) {
            pending = true;
        }
    }
    return -1;
}

QString LeadingSpace(const QString &line)
{
    qsizetype n = 0;
    while (n < line.size() && (line[n] == QLatin1Char(' ') || line[n] == QLatin1Char('\t'))) {
        ++n;
    }
    return line.left(n);
}

bool isCLineKind(const QString &kind)
{
    return kind == QLatin1String("C") || kind == QLatin1String("C16");
}

SetFileCache::SetFileCache() : m_previous(activeCache)
{
    activeCache = this;
}

SetFileCache::~SetFileCache()
{
    activeCache = m_previous;
}

UnreadFiles::UnreadFiles() : m_previous(activeUnread)
{
    activeUnread = this;
}

UnreadFiles::~UnreadFiles()
{
    activeUnread = m_previous;
}

void RemoveSpaces(QString &text)
{
    text.remove(QLatin1Char(' '));
}

void CollectMarkedLines(const QString &fileName, const QString &marker, const QString &examineeFolder)
{
    continueOnError([&] {
        if (!paths::isContainedRelative(fileName)) {
            return;
        }
        collectFrom(paths::join(examineeFolder, fileName), marker, examineeFolder);
    });
}

void CollectFoundLines(const QString &answerFile)
{
    continueOnError([&] { collectFrom(answerFile, foundMarker, setFolder(answerFile)); });
}

void GradeLineQuestion(const QString &scoringFile, const QString &answerFile, const QString &examineeFolder)
{
    gGradeTotal = 0;
    gGradeBuffer.clear();
    readRecords(scoringFile);
    continueOnError([] {
        allocateResults();
        gPointKeys = QStringList();
        gPointKeys.resize(gPointRecords.size());
    });
    // The answer lines change only when lines are collected.
    QStringList answers;
    bool answersCut = false;
    for (qsizetype i = 0; i < gPointRecords.size(); ++i) {
        continueOnError([&] {
            gPointFields = recordFields.value(i);
            if (gGradeBuffer.isEmpty() && gPointFields.size() > 3) {
                CollectMarkedLines(gPointFields[1], gPointFields[3], examineeFolder);
                answersCut = false;
            }
            if (!answersCut) {
                answers = cut(gGradeBuffer, fieldSeparator);
                answersCut = true;
            }
            gPointAnswers = answers;
            gradeLinePoint(i, answers);
        });
    }
    continueOnError([&] {
        gGradeBuffer.clear();
        if (activeCache) {
            const auto cached = activeCache->keys.constFind(answerFile);
            if (cached != activeCache->keys.cend()) {
                gPointKeys = *cached;
                return;
            }
        }
        CollectFoundLines(answerFile);
        gPointKeys = cut(gGradeBuffer, fieldSeparator);
        if (activeCache) {
            activeCache->keys.insert(answerFile, gPointKeys);
        }
    });
    gGradeBuffer.clear();
    continueOnError([] { gGradeTotal = sum16(gPointScores); });
}

void GradeProgQuestion(const QString &scoringFile, const QString &examineeFolder)
{
    gGradeBuffer.clear();
    gGradeTotal = 0;
    readRecords(scoringFile);
    continueOnError([] {
        gPointFields = recordFields.value(0);
        allocateResults();
    });
    const QString resultName = gPointFields.value(0);

    ResultFile state = ResultFile::Unreadable;
    continueOnError([&] {
        // An empty name names no file of the examinee folder.
        if (resultName.isEmpty()) {
            state = ResultFile::Missing;
            return;
        }
        if (!paths::isContainedRelative(resultName)) {
            return;
        }
        const QString path = paths::join(examineeFolder, resultName);
        // Read first; only a file that could not be read is tested for existence (missing or unreadable).
        // The lines joined without their ends: the text without any CR or LF.
        const bool read = continueOnError([&] {
            gGradeBuffer = gradingText(path, examineeFolder);
            gGradeBuffer.remove(QLatin1Char('\r'));
            gGradeBuffer.remove(QLatin1Char('\n'));
        });
        if (read) {
            state = ResultFile::Read;
        } else if (!FileExists(path)) {
            state = ResultFile::Missing;
        }
    });

    switch (state) {
    case ResultFile::Read:
        for (qsizetype i = 0; i < gPointRecords.size(); ++i) {
            continueOnError([&] {
                gPointFields = recordFields.value(i);
                if (gPointFields.size() < progFieldCount) {
                    return;
                }
                if (allOccur(gGradeBuffer, gPointFields[2])) {
                    gPointScores[i] = progMarks.value(i);
                } else {
                    gPointErrors[i] = gPointFields[3];
                }
            });
        }
        break;
    case ResultFile::Missing:
        continueOnError([&] {
            if (!gPointErrors.isEmpty()) {
                gPointErrors[0] = QStringLiteral("结果文件") + resultName + QStringLiteral("不存在");
            }
        });
        break;
    case ResultFile::Unreadable:
        for (qsizetype i = 0; i < gPointRecords.size(); ++i) {
            continueOnError([&] {
                gPointFields = recordFields.value(i);
                gPointErrors[i] = gPointFields.value(3);
            });
        }
        break;
    }

    continueOnError([] { gGradeTotal = sum16(gPointScores); });
    gGradeBuffer.clear();
}

} // namespace zelt::TcGrade
