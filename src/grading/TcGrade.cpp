#include "grading/TcGrade.h"

#include "grading/CLineMatch.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/FileServices.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

// The scoring-point file is read by scoring::ScoringFile: records at "###", fields at "@@@", nothing trimmed.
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
//
// The collection steps work on a text buffer (the grade buffer), answer lines joined by "@@@", which is cut into
// the list of lines afterwards; it lives only inside one grading.

namespace zelt::grading::TcGrade
{

namespace
{

using scoring::cut;
using scoring::fieldSeparator;
using scoring::forEachPiece;
using scoring::ScoringFile;
using scoring::tokenSeparator;
using scoring::variantSeparator;

// Whose file a read is: the candidate's files count as found in the examinee folder.
enum class Owner { Candidate, Set };

// Reads a text file for grading; a file that is there but cannot be read is listed in the context. Rethrows
// every failure, so that the caller's continue-on-error handling stays as it is.
QString gradingText(const QString &path, const QString &within, Owner owner, GradingContext &context)
{
    try {
        QString text = startup::ReadWholeFile(path, within);
        if (owner == Owner::Candidate) {
            ++context.examineeFilesFound;
        }
        return text;
    } catch (const platform::ReadFailure &f) {
        if (f.problem() != platform::ReadProblem::Missing) {
            if (owner == Owner::Candidate) {
                ++context.examineeFilesFound;
            }
            QList<UnreadFile> &unread = context.unread;
            const bool known =
                std::any_of(unread.cbegin(), unread.cend(), [&](const UnreadFile &u) { return u.path == path; });
            if (!known) {
                unread.append({path, f.problem()});
            }
        }
        throw;
    }
}

// The folder a link of a set file must stay in: the unpack folder for a file inside it (where the drawn set
// lives), otherwise the file's own folder.
QString setFolder(const QString &setFile, const GradingContext &context)
{
    const QString file = QDir::cleanPath(platform::paths::hostPath(setFile));
    if (!context.unpackFolder.isEmpty()) {
        const QString unpack = QDir::cleanPath(platform::paths::hostPath(context.unpackFolder));
        if (file.startsWith(unpack + QLatin1Char('/'))) {
            return unpack;
        }
    }
    return QFileInfo(file).path();
}

// The empty text is contained in every text, the empty one included.
bool contains(QStringView text, QStringView part)
{
    return part.isEmpty() || text.contains(part);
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

// Appends the first non-empty line after each line containing marker to buffer, "@@@"-joined.
void collectFrom(const QString &path, const QString &marker, const QString &within, Owner owner,
                 GradingContext &context, QString &buffer)
{
    QString text;
    if (!platform::continueOnError([&] { text = gradingText(path, within, owner, context); })) {
        return;
    }
    // The lines that hold the marker are found by searching the whole text for it: nextMarker is the first place
    // of the marker at or after the start of the line in hand. A place that runs past the line's end (over a line
    // break) is not in the line, nor is any later one.
    qsizetype nextMarker = marker.isEmpty() ? 0 : text.indexOf(marker);
    bool answerPending = false;
    startup::ForEachLine(text, [&](QStringView line) {
        if (answerPending && !line.isEmpty()) {
            if (buffer.isEmpty()) {
                buffer = line.toString();
            } else {
                buffer += fieldSeparator;
                buffer += line;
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

void collectMarked(const QString &fileName, const QString &marker, GradingContext &context, QString &buffer)
{
    platform::continueOnError([&] {
        if (!platform::paths::isContainedRelative(fileName)) {
            return;
        }
        collectFrom(platform::paths::join(context.examineeFolder, fileName), marker, context.examineeFolder,
                    Owner::Candidate, context, buffer);
    });
}

void collectFound(const QString &answerFile, GradingContext &context, QString &buffer)
{
    platform::continueOnError([&] {
        collectFrom(answerFile, scoring::foundMarker.toString(), setFolder(answerFile, context), Owner::Set, context,
                    buffer);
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

// The scoring-point file, cut; from the context's cache when it holds it. A file that cannot be read has no
// records.
ScoringFile readRecords(const QString &scoringFile, GradingContext &context)
{
    if (context.setFiles) {
        const auto cached = context.setFiles->records.constFind(scoringFile);
        if (cached != context.setFiles->records.cend()) {
            return *cached;
        }
    }
    ScoringFile file;
    if (platform::continueOnError([&] {
            file = ScoringFile::parse(gradingText(scoringFile, setFolder(scoringFile, context), Owner::Set, context));
        })) {
        if (context.setFiles) {
            context.setFiles->records.insert(scoringFile, file);
        }
    }
    return file;
}

// One entry per record, all 0 and empty.
// The first of the "$"-separated texts of expected that does not occur in text; "" when all occur.
QString firstMissing(const QString &text, const QString &expected)
{
    QString missing;
    bool found = false;
    forEachPiece(expected, QStringView(&variantSeparator, 1), [&](QStringView part) {
        if (!found && !contains(text, part)) {
            missing = part.toString();
            found = true;
        }
    });
    return missing;
}

// The line of the result file that the program wrote for expected: the one non-empty line sharing the longest
// start with it (a group's lines start with the group's name); when no line or several share that start, the line
// at the point's place; "" when there is none.
QString correspondingLine(const QStringList &lines, const QString &expected, qsizetype point)
{
    qsizetype best = 0;
    qsizetype at = -1;
    bool tied = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        qsizetype same = 0;
        while (same < l.size() && same < expected.size() && l[same] == expected[same]) {
            ++same;
        }
        if (same > best) {
            best = same;
            at = i;
            tied = false;
        } else if (same == best && same > 0) {
            tied = true;
        }
    }
    return at >= 0 && !tied ? lines[at] : lines.value(point);
}

// For the feedback on the design question, not for its score: per point the expected text (of a missed point the
// text it was missed on) and, for a missed point, the line the program wrote in its place.
void describeProgPoints(GradedQuestion &g, const ScoringFile &file, const QString &resultText,
                        const QString &gradeBuffer)
{
    QString text = resultText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeAll(QString());
    const qsizetype n = g.gPointRecords.size();
    g.gPointKeys = QStringList();
    g.gPointKeys.resize(n);
    g.gPointAnswers = QStringList();
    g.gPointAnswers.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QStringList fields = file.fields(i);
        if (fields.size() < scoring::progFieldCount) {
            continue;
        }
        const QString &expected = fields[scoring::progExpected];
        const QString missing = firstMissing(gradeBuffer, expected);
        if (missing.isEmpty()) {
            g.gPointKeys[i] = expected;
            continue;
        }
        g.gPointKeys[i] = missing;
        g.gPointAnswers[i] = correspondingLine(lines, missing, i);
    }
}

void allocateResults(GradedQuestion &g)
{
    const qsizetype n = g.gPointRecords.size();
    g.gPointScores = QList<qint16>(n, 0);
    g.gPointErrors = QStringList();
    g.gPointErrors.resize(n);
    g.gPointEarned = QList<bool>(n, false);
}

void gradeLinePoint(GradedQuestion &g, qsizetype i, const QStringList &f, qint16 marks, const QStringList &answers)
{
    if (f.size() < scoring::lineFieldCount) {
        return;
    }
    if (i >= answers.size()) {
        g.gPointErrors[i] = f[scoring::lineError];
        return;
    }
    const QString &kind = f[scoring::lineKind];
    const QString &expected = f[scoring::lineExpected];
    bool earned = false;
    if (kind == QLatin1String("1")) {
        earned = tokenMatch(answers[i], expected);
    } else if (isCLineKind(kind)) {
        earned = cline::matches(answers[i], expected);
    } else {
        earned = containmentMatch(answers[i], expected);
    }
    if (earned) {
        g.gPointScores[i] = marks;
        g.gPointEarned[i] = true;
    } else {
        g.gPointErrors[i] = f[scoring::lineError];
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

void RemoveSpaces(QString &text)
{
    text.remove(QLatin1Char(' '));
}

QStringList CollectMarkedLines(const QString &fileName, const QString &marker, GradingContext &context)
{
    QString buffer;
    collectMarked(fileName, marker, context, buffer);
    return cut(buffer, fieldSeparator);
}

QStringList CollectFoundLines(const QString &answerFile, GradingContext &context)
{
    QString buffer;
    collectFound(answerFile, context, buffer);
    return cut(buffer, fieldSeparator);
}

GradedQuestion GradeLineQuestion(const QString &scoringFile, const QString &answerFile, GradingContext &context)
{
    GradedQuestion g;
    const ScoringFile file = readRecords(scoringFile, context);
    g.gPointRecords = file.records();
    platform::continueOnError([&] { allocateResults(g); });
    // The candidate's lines are collected into the grade buffer, from the file and marker of the first record
    // that has them, and again for each next record as long as nothing was collected; the answer lines change
    // only when lines are collected.
    QString gradeBuffer;
    QStringList answers;
    bool answersCut = false;
    for (qsizetype i = 0; i < file.size(); ++i) {
        platform::continueOnError([&] {
            const QStringList fields = file.fields(i);
            if (gradeBuffer.isEmpty() && fields.size() > scoring::lineMarker) {
                collectMarked(fields[scoring::lineFile], fields[scoring::lineMarker], context, gradeBuffer);
                answersCut = false;
            }
            if (!answersCut) {
                answers = cut(gradeBuffer, fieldSeparator);
                answersCut = true;
            }
            g.gPointAnswers = answers;
            gradeLinePoint(g, i, fields, file.lineMarksOf(i).value_or(0), answers);
        });
    }
    platform::continueOnError([&] {
        if (context.setFiles) {
            const auto cached = context.setFiles->keys.constFind(answerFile);
            if (cached != context.setFiles->keys.cend()) {
                g.gPointKeys = *cached;
                return;
            }
        }
        g.gPointKeys = CollectFoundLines(answerFile, context);
        if (context.setFiles) {
            context.setFiles->keys.insert(answerFile, g.gPointKeys);
        }
    });
    platform::continueOnError([&] { g.gGradeTotal = sum16(g.gPointScores); });
    return g;
}

GradedQuestion GradeLineQuestion(const QString &scoringFile, const QString &answerFile, const QString &examineeFolder)
{
    GradingContext context;
    context.examineeFolder = examineeFolder;
    return GradeLineQuestion(scoringFile, answerFile, context);
}

GradedQuestion GradeProgQuestion(const QString &scoringFile, GradingContext &context)
{
    GradedQuestion g;
    const ScoringFile file = readRecords(scoringFile, context);
    g.gPointRecords = file.records();
    platform::continueOnError([&] { allocateResults(g); });
    const QString resultName = file.resultFile();

    // The result file's lines joined without their ends: its text without any CR or LF.
    QString gradeBuffer;
    QString resultText; // as read, for the feedback
    ResultFile state = ResultFile::Unreadable;
    platform::continueOnError([&] {
        // An empty name names no file of the examinee folder.
        if (resultName.isEmpty()) {
            state = ResultFile::Missing;
            return;
        }
        if (!platform::paths::isContainedRelative(resultName)) {
            return;
        }
        const QString path = platform::paths::join(context.examineeFolder, resultName);
        // Read first; only a file that could not be read is tested for existence (missing or unreadable).
        const bool read = platform::continueOnError([&] {
            gradeBuffer = gradingText(path, context.examineeFolder, Owner::Candidate, context);
            resultText = gradeBuffer;
            gradeBuffer.remove(QLatin1Char('\r'));
            gradeBuffer.remove(QLatin1Char('\n'));
        });
        if (read) {
            state = ResultFile::Read;
        } else if (!startup::FileExists(path)) {
            state = ResultFile::Missing;
        }
    });

    switch (state) {
    case ResultFile::Read:
        for (qsizetype i = 0; i < file.size(); ++i) {
            platform::continueOnError([&] {
                const QStringList fields = file.fields(i);
                if (fields.size() < scoring::progFieldCount) {
                    return;
                }
                if (allOccur(gradeBuffer, fields[scoring::progExpected])) {
                    g.gPointScores[i] = file.progMarksOf(i).value_or(0);
                    g.gPointEarned[i] = true;
                } else {
                    g.gPointErrors[i] = fields[scoring::progError];
                }
            });
        }
        platform::continueOnError([&] { describeProgPoints(g, file, resultText, gradeBuffer); });
        break;
    case ResultFile::Missing:
        platform::continueOnError([&] {
            if (!g.gPointErrors.isEmpty()) {
                g.gPointErrors[0] = QStringLiteral("结果文件") + resultName + QStringLiteral("不存在");
            }
        });
        break;
    case ResultFile::Unreadable:
        for (qsizetype i = 0; i < file.size(); ++i) {
            platform::continueOnError([&] { g.gPointErrors[i] = file.field(i, scoring::progError); });
        }
        break;
    }

    platform::continueOnError([&] { g.gGradeTotal = sum16(g.gPointScores); });
    return g;
}

GradedQuestion GradeProgQuestion(const QString &scoringFile, const QString &examineeFolder)
{
    GradingContext context;
    context.examineeFolder = examineeFolder;
    return GradeProgQuestion(scoringFile, context);
}

} // namespace zelt::grading::TcGrade
