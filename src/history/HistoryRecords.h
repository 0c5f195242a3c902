#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The values of the exam history: what one graded hand-in or practice attempt left behind, and the missed points
// learnt from them. Plain values; the store reads and writes them.
namespace zelt::history
{

/// How an attempt was made: the one-hour mock exam, or practice of a single question without a clock.
enum class Mode { Exam, Practice };

/// One scoring point of one question of an attempt.
struct PointRecord {
    int question = 0;    ///< 1 程序填空, 2 程序修改, 3 程序设计
    int point = 0;       ///< index of the scoring point in its question's scoring file, from 0
    qint16 marks = 0;    ///< marks earned on it (0 when missed)
    bool earned = false; ///< the point was earned (its error text is empty)
    QString error;       ///< error text when missed
    QString answer;      ///< the candidate's line (fill-in and correction questions; else empty)
    QString key;         ///< the correct line (fill-in and correction questions; else empty)
};

/// One graded hand-in (exam) or one graded practice attempt.
struct ExamRecord {
    qint64 id = 0;               ///< the store's number; 0 until stored
    QDateTime handedIn;          ///< when it was graded (local time)
    QString ticket;              ///< 准考证号
    QString name;                ///< the candidate's name
    int set = 0;                 ///< set number 1..10
    std::optional<qint16> blank; ///< marks of question 1; none when not graded (a practice of another question)
    std::optional<qint16> modi;  ///< marks of question 2
    std::optional<qint16> prog;  ///< marks of question 3
    std::optional<qint16> total; ///< exam total; none when it does not fit 16 bits or for a practice attempt
    int secondsUsed = 0;         ///< time used, in seconds
    Mode mode = Mode::Exam;
    QList<PointRecord> points; ///< every scoring point graded in this attempt
};

/// A scoring point the candidate missed, as the notebook lists it: the latest miss of that point of that set.
struct NotebookEntry {
    int set = 0;
    int question = 0;
    int point = 0;
    QString error;
    QString answer;
    QString key;
    QDateTime missedAt;    ///< the latest attempt that missed it
    int timesMissed = 0;   ///< attempts that missed it
    bool mastered = false; ///< "已掌握": an attempt after the latest miss earned it
};

} // namespace zelt::history
