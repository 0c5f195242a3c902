#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "grading/ScoringFile.h"
#include "platform/RegularFile.h"
#include "startup/FixedPaths.h"

// The grading engine. Grading a question returns its result; the hand-in copies it into a score record.
// Grading never stops on an error and never shows anything.
namespace zelt::grading::TcGrade
{

/// What grading one question produced. The members bear the engine's classic names.
struct GradedQuestion {
    /// Sum of gPointScores in 16-bit arithmetic: an addition that would leave -32768..32767 is skipped.
    qint16 gGradeTotal = 0;
    /// Marks earned per scoring point: 0 or the point's marks. One entry per record.
    QList<qint16> gPointScores;
    /// Per scoring point: empty, or its error text when the point was not earned. One entry per record.
    QStringList gPointErrors;
    /// Per scoring point: whether the candidate's answer matched it. One entry per record. This, not the marks or
    /// the error text, says whether a point was earned: a point may carry no marks, or no error text.
    QList<bool> gPointEarned;
    /// The candidate's answer lines exactly as collected (line questions). The design question, when its result
    /// file was read: one per record, for a missed point the line of the result file that stands in place of its
    /// expected text (the line sharing the longest start with it), "" for an earned point.
    QStringList gPointAnswers;
    /// The correct lines collected from the answer file (line questions). The design question, when its result file
    /// was read: one per record, the expected text (of a missed point the first of its "$"-separated texts that
    /// does not occur). Neither list changes a score.
    QStringList gPointKeys;
    /// The records of the scoring-point file.
    QStringList gPointRecords;
};

/// The scoring-point and answer files of a set, each read and cut once and then taken from memory: batch grading
/// of many candidates against one set passes one to every grading. The files must not change while it is in use.
/// Not thread-safe: one per thread.
class SetFileCache
{
  public:
    QHash<QString, scoring::ScoringFile> records; ///< scoring-point file -> its records
    QHash<QString, QStringList> keys;             ///< answer file -> its lines after the "***found***" markers
};

/// A file that grading could not read although something of its name is there.
struct UnreadFile {
    QString path; ///< as grading named it (host path, or Windows path as the program speaks it)
    platform::ReadProblem problem;
};

/// Where one grading run reads and what it notes on the way: one per hand-in, or per candidate of a batch.
/// Not shared between threads.
struct GradingContext {
    /// Where the candidate's files are; a link there is followed only to a file inside it.
    QString examineeFolder = platform::fixed::examineeFolder();
    /// The folder the drawn set was unpacked into (Windows or host path): a link of a set file inside it is
    /// followed only to a file inside it. Empty, or for a set file elsewhere: the file's own folder.
    QString unpackFolder;
    /// Set files are taken from and kept in it when given.
    SetFileCache *setFiles = nullptr;
    /// Every file grading could not read for a reason other than its absence (no permission, too large, not a
    /// regular file, a link leading out of its folder), in the order met, each path once. Such a file scores like
    /// an unreadable one; a file that is simply missing is not listed.
    QList<UnreadFile> unread;
    /// How many of the candidate's files grading found in the examinee folder (read, or there but unreadable):
    /// one shows that the folder is there.
    int examineeFilesFound = 0;
};

/// Grades a fill-in or correct-the-lines question.
GradedQuestion GradeLineQuestion(const QString &scoringFile, const QString &answerFile, GradingContext &context);

/// The same with a context of its own for examineeFolder (set files read in their own folders, nothing cached).
GradedQuestion GradeLineQuestion(const QString &scoringFile, const QString &answerFile,
                                 const QString &examineeFolder = platform::fixed::examineeFolder());

/// Grades the write-a-function question from its result file in the examinee folder. Its answers and keys (see
/// GradedQuestion) are empty when the result file could not be read.
GradedQuestion GradeProgQuestion(const QString &scoringFile, GradingContext &context);

/// The same with a context of its own for examineeFolder.
GradedQuestion GradeProgQuestion(const QString &scoringFile,
                                 const QString &examineeFolder = platform::fixed::examineeFolder());

/// The first non-empty line after each line containing marker in the candidate's file fileName (relative to the
/// examinee folder), in order. A name that would leave the folder, or a file that cannot be read, gives none.
QStringList CollectMarkedLines(const QString &fileName, const QString &marker, GradingContext &context);

/// The same for the answer file (full path) with the marker "***found***".
QStringList CollectFoundLines(const QString &answerFile, GradingContext &context);

/// True for the rule kinds of the strict comparison of C lines: "C", and "C16" for a point whose fault or correct
/// form depends on 16-bit int.
bool isCLineKind(const QString &kind);

/// Index of the line that grading takes as answer number `answer` (from 0) among a program's lines: the first
/// non-empty line after a line holding marker; -1 when there is none.
qsizetype AnswerLineIndex(const QStringList &lines, const QString &marker, int answer);

/// The blanks and tabs a line starts with.
QString LeadingSpace(const QString &line);

/// Removes every space (U+0020) in place.
void RemoveSpaces(QString &text);

} // namespace zelt::grading::TcGrade
