#pragma once

#include "history/HistoryRecords.h"

#include <QString>
#include <memory>

// The local database of graded attempts (SQLite through Qt SQL), in the user's data folder.
namespace zelt::history
{

/// The exam history of this user. One object per connection; used from one thread.
class HistoryStore
{
  public:
    /// The database file of this user: userDataFolder()/history.sqlite.
    static QString defaultPath();

    explicit HistoryStore(const QString &path = defaultPath());
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    /// Opens the database, creating it or bringing an older schema up to date. False with error() on failure.
    bool open();
    /// What went wrong last, for a message.
    QString error() const;
    /// The schema version of the open database.
    int schemaVersion() const;
    /// The schema version this program writes; open() brings every older database up to it.
    static int currentSchemaVersion();

    /// Stores one graded hand-in or practice attempt with its points as one transaction. A further hand-in of a
    /// paper already recorded (same ticket, set and paperDrawn; exams only) updates that exam: one more hand-in,
    /// its marks and points as the latest, its first hand-in kept. The exam's id, or 0 with error() on failure.
    qint64 record(const ExamRecord &exam);
    /// Every stored exam and practice attempt, oldest (first hand-in) first, without their points.
    QList<ExamRecord> exams() const;
    /// The points of one attempt.
    QList<PointRecord> points(qint64 examId) const;
    /// Every missed point, by set, question and point, with whether a later attempt earned it.
    QList<NotebookEntry> notebook() const;

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zelt::history
