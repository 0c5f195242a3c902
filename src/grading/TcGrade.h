#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/RegularFile.h"
#include "startup/Globals.h"

// The grading engine. Results stay in the module variables until the hand-in copies them into a score record.
// Grading never stops on an error and never shows anything.
namespace zelt::TcGrade
{

extern qint16 gGradeTotal;         ///< sum of gPointScores (16-bit)
extern QList<qint16> gPointScores; ///< marks per scoring point
extern QStringList gPointErrors;   ///< per scoring point: empty, or its error text
extern QStringList gPointAnswers;  ///< the candidate's answer lines as collected
extern QStringList gPointKeys;     ///< the correct lines collected from the answer file
extern QString gGradeBuffer;       ///< working text; empty between gradings
extern QStringList gPointRecords;  ///< records of the scoring-point file
extern QStringList gPointFields;   ///< fields of the record being graded

/// Grades a fill-in or correct-the-lines question. examineeFolder: where the candidate's files are; a link there is
/// followed only to a file inside it. The scoring-point and answer files are read the same way inside the unpack
/// folder (G().ResTempFolder) when one is set.
void GradeLineQuestion(const QString &scoringFile, const QString &answerFile,
                       const QString &examineeFolder = fixed::examineeFolder());

/// Grades the write-a-function question from its result file in examineeFolder.
void GradeProgQuestion(const QString &scoringFile, const QString &examineeFolder = fixed::examineeFolder());

/// Appends the line after each line containing marker in the candidate's file to gGradeBuffer ("@@@"-joined).
void CollectMarkedLines(const QString &fileName, const QString &marker,
                        const QString &examineeFolder = fixed::examineeFolder());

/// The same for the answer file (full path) with the marker "***found***".
void CollectFoundLines(const QString &answerFile);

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

/// While an object of this class lives, each scoring-point file and answer file is read and cut once and then
/// taken from memory: batch grading of many candidates against one set holds one. The files must not change while
/// it lives. Without one every grading reads them afresh.
class SetFileCache
{
  public:
    SetFileCache();
    ~SetFileCache();
    SetFileCache(const SetFileCache &) = delete;
    SetFileCache &operator=(const SetFileCache &) = delete;

    struct Records {
        QStringList records;       ///< the records of the file
        QList<QStringList> fields; ///< the fields of each record
        QList<qint16> lineMarks;   ///< per record: the marks of field 2 (line questions), 0 if not a number
        QList<qint16> progMarks;   ///< per record: the marks of field 1 (prog question), 0 if not a number
    };
    QHash<QString, Records> records;  ///< scoring-point file -> its records
    QHash<QString, QStringList> keys; ///< answer file -> its lines after the "***found***" markers

  private:
    SetFileCache *m_previous;
};

/// A file that grading could not read although something of its name is there.
struct UnreadFile {
    QString path; ///< as grading named it (host path, or Windows path as the program speaks it)
    platform::ReadProblem problem;
};

/// While an object of this class lives, grading on this thread lists here every file it could not read for a
/// reason other than its absence (no permission, too large, not a regular file, a link leading out of its
/// folder). Grading itself goes on as before: such a file scores like an unreadable one. A file that is simply
/// missing is not listed.
class UnreadFiles
{
  public:
    UnreadFiles();
    ~UnreadFiles();
    UnreadFiles(const UnreadFiles &) = delete;
    UnreadFiles &operator=(const UnreadFiles &) = delete;

    QList<UnreadFile> files; ///< in the order grading met them, each path once

  private:
    UnreadFiles *m_previous;
};

} // namespace zelt::TcGrade
