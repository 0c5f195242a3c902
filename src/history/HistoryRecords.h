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
    bool earned = false; ///< the point was earned (TcScoreClss::earned())
    QString error;       ///< error text when missed
    QString answer;      ///< the candidate's line (fill-in and correction questions; else empty)
    QString key;         ///< the correct line (fill-in and correction questions; else empty)
};

/// One exam (a paper with every graded hand-in of it) or one graded practice attempt.
///
/// A paper handed in more than once (after 返回 on the results window, or resumed with the keyword and handed in
/// again) is one exam: the time, marks, total and time used are those of its first graded hand-in, the total the
/// charts show; handIns counts its graded hand-ins and the latest* fields and the points are those of the latest.
/// A record given to HistoryStore::record() is one hand-in: its marks are that hand-in's.
struct ExamRecord {
    qint64 id = 0;               ///< the store's number; 0 until stored
    QDateTime handedIn;          ///< when it was graded (local time); an exam: its first graded hand-in
    QString ticket;              ///< 准考证号
    QString name;                ///< the candidate's name
    int set = 0;                 ///< set number 1..10
    std::optional<qint16> blank; ///< marks of question 1; none when not graded (a practice of another question)
    std::optional<qint16> modi;  ///< marks of question 2
    std::optional<qint16> prog;  ///< marks of question 3
    std::optional<qint16> total; ///< exam total; none when it does not fit 16 bits or for a practice attempt
    int secondsUsed = 0;         ///< time used, in seconds
    Mode mode = Mode::Exam;
    /// Which paper an exam was: with the ticket and the set, the time the paper was drawn (see
    /// ExamState::PaperDrawn). Hand-ins of one paper are one exam; invalid for practice and for exams recorded
    /// before papers were told apart (each hand-in of those is an exam of its own).
    QDateTime paperDrawn;
    int handIns = 1;                   ///< graded hand-ins of this paper (a practice attempt: 1)
    QDateTime latestHandedIn;          ///< the latest of them (read from the store; handedIn when there was one)
    std::optional<qint16> latestBlank; ///< the marks of the latest hand-in (read from the store)
    std::optional<qint16> latestModi;
    std::optional<qint16> latestProg;
    std::optional<qint16> latestTotal;
    QList<PointRecord> points; ///< every scoring point graded in this attempt (an exam: in its latest hand-in)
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
