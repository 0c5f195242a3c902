#include "history/HistoryStore.h"

#include "platform/UserData.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <atomic>

namespace zelt::history
{

namespace
{

// How a point's summary takes in one more graded attempt of it: a miss counts and, when it is the latest miss,
// leaves its texts; an earning is kept when it is the latest. "Latest" is the order of exams(): the time of the
// hand-in, then the order of recording. The order in which attempts arrive does not matter.
const char *const upsertMiss = " ON CONFLICT (paper_set, question, point) DO UPDATE SET"
                               " times_missed = times_missed + 1,"
                               " error = iif(newer, excluded.error, error),"
                               " answer = iif(newer, excluded.answer, answer),"
                               " key = iif(newer, excluded.key, key),"
                               " missed_at = iif(newer, excluded.missed_at, missed_at),"
                               " missed_exam = iif(newer, excluded.missed_exam, missed_exam)";
const char *const upsertEarned = " ON CONFLICT (paper_set, question, point) DO UPDATE SET"
                                 " earned_at = iif(newer, excluded.earned_at, earned_at),"
                                 " earned_exam = iif(newer, excluded.earned_exam, earned_exam)";

// The upsert with "newer" spelt out: SQLite has no names for expressions.
QString upsert(const char *clause, const char *at, const char *exam)
{
    return QString::fromUtf8(clause).replace(QStringLiteral("newer"),
                                             QStringLiteral("(%1 IS NULL OR (excluded.%1, excluded.%2) > (%1, %2))")
                                                 .arg(QLatin1String(at), QLatin1String(exam)));
}

QString missUpsert()
{
    return upsert(upsertMiss, "missed_at", "missed_exam");
}

QString earnedUpsert()
{
    return upsert(upsertEarned, "earned_at", "earned_exam");
}

// The schema, one step per version: step n brings a database of version n to version n + 1. A new database runs
// them all, so every step is the path some user's file takes. Never change a step that has shipped: add one.
const QList<QStringList> &schemaSteps()
{
    static const QList<QStringList> steps{
        // Version 1: attempts and their scoring points.
        {
            QStringLiteral("CREATE TABLE exams ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " handed_in INTEGER NOT NULL," // milliseconds since 1970-01-01 UTC
                           " ticket TEXT NOT NULL,"
                           " name TEXT NOT NULL,"
                           " paper_set INTEGER NOT NULL,"
                           " blank INTEGER, modi INTEGER, prog INTEGER, total INTEGER)"),
            QStringLiteral("CREATE TABLE points ("
                           " exam_id INTEGER NOT NULL REFERENCES exams(id) ON DELETE CASCADE,"
                           " question INTEGER NOT NULL CHECK (question BETWEEN 1 AND 3),"
                           " point INTEGER NOT NULL CHECK (point >= 0),"
                           " marks INTEGER NOT NULL,"
                           " earned INTEGER NOT NULL CHECK (earned IN (0, 1)),"
                           " error TEXT NOT NULL,"
                           " answer TEXT NOT NULL,"
                           " PRIMARY KEY (exam_id, question, point))"),
        },
        // Version 2: how the attempt was made, the time it took, the correct line of each point; the attempts in
        // order; and per point of a set a summary of its attempts, so that the notebook is read without going
        // through every attempt. The summary is filled from the attempts already there.
        {
            QStringLiteral("ALTER TABLE exams ADD COLUMN mode TEXT NOT NULL DEFAULT 'exam' "
                           "CHECK (mode IN ('exam', 'practice'))"),
            QStringLiteral("ALTER TABLE exams ADD COLUMN seconds_used INTEGER"), // NULL: not known (version 1)
            QStringLiteral("ALTER TABLE points ADD COLUMN key TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("CREATE INDEX exams_in_order ON exams(handed_in, id)"),
            QStringLiteral("CREATE TABLE point_summary ("
                           " paper_set INTEGER NOT NULL,"
                           " question INTEGER NOT NULL,"
                           " point INTEGER NOT NULL,"
                           " times_missed INTEGER NOT NULL DEFAULT 0,"
                           " missed_at INTEGER, missed_exam INTEGER," // the latest miss
                           " error TEXT, answer TEXT, key TEXT,"      // as the latest miss left them
                           " earned_at INTEGER, earned_exam INTEGER," // the latest attempt that earned it
                           " PRIMARY KEY (paper_set, question, point)) WITHOUT ROWID"),
            QStringLiteral("INSERT INTO point_summary (paper_set, question, point, times_missed, missed_at, "
                           "missed_exam, error, answer, key) "
                           "SELECT e.paper_set, p.question, p.point, 1, e.handed_in, e.id, p.error, p.answer, p.key "
                           "FROM points p JOIN exams e ON e.id = p.exam_id WHERE p.earned = 0") +
                missUpsert(),
            QStringLiteral("INSERT INTO point_summary (paper_set, question, point, earned_at, earned_exam) "
                           "SELECT e.paper_set, p.question, p.point, e.handed_in, e.id "
                           "FROM points p JOIN exams e ON e.id = p.exam_id WHERE p.earned = 1") +
                earnedUpsert(),
        },
        // Version 3: the paper an exam was, so that every graded hand-in of one paper is one exam: its first
        // hand-in's marks stay where they were, the latest hand-in's marks beside them, and the number of hand-ins.
        // An attempt already there is an exam of one hand-in, its own latest; its paper is not known.
        {
            QStringLiteral("ALTER TABLE exams ADD COLUMN paper_drawn INTEGER"), // milliseconds since 1970 UTC
            QStringLiteral("ALTER TABLE exams ADD COLUMN hand_ins INTEGER NOT NULL DEFAULT 1"),
            QStringLiteral("ALTER TABLE exams ADD COLUMN latest_at INTEGER"),
            QStringLiteral("ALTER TABLE exams ADD COLUMN latest_blank INTEGER"),
            QStringLiteral("ALTER TABLE exams ADD COLUMN latest_modi INTEGER"),
            QStringLiteral("ALTER TABLE exams ADD COLUMN latest_prog INTEGER"),
            QStringLiteral("ALTER TABLE exams ADD COLUMN latest_total INTEGER"),
            QStringLiteral("UPDATE exams SET latest_at = handed_in, latest_blank = blank, latest_modi = modi, "
                           "latest_prog = prog, latest_total = total"),
            QStringLiteral("CREATE UNIQUE INDEX exams_by_paper ON exams(ticket, paper_set, paper_drawn) "
                           "WHERE paper_drawn IS NOT NULL"),
        },
    };
    return steps;
}

std::atomic<quint64> connectionCounter{0};

QString modeText(Mode mode)
{
    return mode == Mode::Practice ? QStringLiteral("practice") : QStringLiteral("exam");
}

// Times are stored as milliseconds since 1970 (UTC) and read in the system's time zone.
qint64 timeValue(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

QDateTime timeOf(const QVariant &value, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), zone);
}

QVariant optionalMarks(const std::optional<qint16> &marks)
{
    return marks ? QVariant(int(*marks)) : QVariant();
}

std::optional<qint16> marksAt(const QSqlQuery &q, int column)
{
    if (q.isNull(column)) {
        return std::nullopt;
    }
    return static_cast<qint16>(q.value(column).toInt());
}

} // namespace

struct HistoryStore::Private {
    QString path;
    QString connection;
    QSqlDatabase db;
    QString error;
    int version = 0;
    bool opened = false;

    bool fail(const QString &what, const QSqlError &e)
    {
        error = what + QStringLiteral("：") + e.text();
        return false;
    }

    // Runs one statement without parameters; false with error() when it fails.
    bool exec(const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            return fail(QStringLiteral("数据库操作失败"), q.lastError());
        }
        return true;
    }

    // The first column of the first row of a statement without parameters; an invalid value when it fails.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next()) {
            fail(QStringLiteral("数据库无法读取"), q.lastError());
            return QVariant();
        }
        return q.value(0);
    }

    bool migrate(int from);
};

bool HistoryStore::Private::migrate(int from)
{
    const auto &steps = schemaSteps();
    for (int v = from; v < steps.size(); ++v) {
        // One transaction per step: a step either happens completely, version number included, or not at all.
        if (!db.transaction()) {
            return fail(QStringLiteral("数据库无法升级"), db.lastError());
        }
        bool ok = true;
        for (const QString &sql : steps[v]) {
            ok = ok && exec(sql);
        }
        ok = ok && exec(QStringLiteral("PRAGMA user_version = %1").arg(v + 1));
        if (!ok || !db.commit()) {
            const QString why = ok ? db.lastError().text() : error;
            db.rollback();
            error = QStringLiteral("数据库无法从版本%1升级：%2").arg(v).arg(why);
            return false;
        }
        version = v + 1;
    }
    return true;
}

QString HistoryStore::defaultPath()
{
    return platform::paths::userDataFolder() + QStringLiteral("/history.sqlite");
}

int HistoryStore::currentSchemaVersion()
{
    return static_cast<int>(schemaSteps().size());
}

HistoryStore::HistoryStore(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
    d->connection = QStringLiteral("zelt-history-%1").arg(connectionCounter.fetch_add(1));
}

HistoryStore::~HistoryStore()
{
    if (d->db.isValid()) {
        d->db.close();
        d->db = QSqlDatabase(); // the last handle must go before the connection is removed
        QSqlDatabase::removeDatabase(d->connection);
    }
}

bool HistoryStore::open()
{
    if (d->opened) {
        return true;
    }
    d->error.clear();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        d->error = QStringLiteral("SQLite数据库驱动（QSQLITE）不可用");
        return false;
    }
    const QFileInfo file(d->path);
    if (!QDir().mkpath(file.absolutePath())) {
        d->error = QStringLiteral("无法创建文件夹") + QDir::toNativeSeparators(file.absolutePath());
        return false;
    }
    if (file.exists() && !file.isFile()) {
        d->error = QDir::toNativeSeparators(d->path) + QStringLiteral("不是文件");
        return false;
    }
    if (!d->db.isValid()) {
        d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connection);
        d->db.setDatabaseName(d->path);
        d->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!d->db.open()) {
        return d->fail(QStringLiteral("数据库无法打开"), d->db.lastError());
    }
    // The first read tells a file that is not a database (SQLite reads the header only now); nothing has been
    // written to it yet, and nothing ever deletes it.
    const QVariant version = d->scalar(QStringLiteral("PRAGMA user_version"));
    const QVariant tables =
        version.isValid() ? d->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")) : QVariant();
    if (!version.isValid() || !tables.isValid()) {
        d->error = QDir::toNativeSeparators(d->path) + QStringLiteral("不是可读的成绩记录数据库（") + d->error +
                   QStringLiteral("）");
        d->db.close();
        return false;
    }
    d->version = version.toInt();
    if (d->version == 0 && tables.toInt() > 0) {
        d->error = QDir::toNativeSeparators(d->path) + QStringLiteral("是其他程序的数据库，不是成绩记录数据库");
        d->db.close();
        return false;
    }
    if (d->version > currentSchemaVersion()) {
        d->error = QStringLiteral("成绩记录数据库的版本（%1）比本程序认识的版本（%2）新，请使用新版程序")
                       .arg(d->version)
                       .arg(currentSchemaVersion());
        d->db.close();
        return false;
    }
    // WAL: a writer never overwrites the pages a reader or a crash recovery needs, so a process killed mid-write
    // leaves the last committed state. synchronous=FULL also syncs the log at every commit: a recorded hand-in
    // survives a power cut too, and one sync per hand-in costs nothing anyone notices.
    for (const QString &pragma :
         {QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("PRAGMA synchronous = FULL"),
          QStringLiteral("PRAGMA foreign_keys = ON")}) {
        if (!d->exec(pragma)) {
            d->db.close();
            return false;
        }
    }
    if (!d->migrate(d->version)) {
        d->db.close();
        return false;
    }
    d->opened = true;
    return true;
}

QString HistoryStore::error() const
{
    return d->error;
}

int HistoryStore::schemaVersion() const
{
    return d->version;
}

qint64 HistoryStore::record(const ExamRecord &exam)
{
    if (!d->opened) {
        d->error = QStringLiteral("数据库未打开");
        return 0;
    }
    if (!exam.handedIn.isValid()) {
        d->error = QStringLiteral("成绩记录缺少交卷时间");
        return 0;
    }
    if (!d->db.transaction()) {
        d->fail(QStringLiteral("数据库无法写入"), d->db.lastError());
        return 0;
    }
    const auto rollBack = [this](const QSqlError &e) -> qint64 {
        d->fail(QStringLiteral("成绩记录无法写入"), e);
        d->db.rollback();
        return 0;
    };
    const auto text = [](const QString &s) { return s.isNull() ? QString(QLatin1String("")) : s; };
    const qint64 at = timeValue(exam.handedIn);
    // A paper is known by its ticket, set and the time it was drawn; practice has no paper.
    const QVariant paper =
        exam.mode == Mode::Exam && exam.paperDrawn.isValid() ? QVariant(timeValue(exam.paperDrawn)) : QVariant();
    qint64 id = 0;
    if (!paper.isNull()) {
        QSqlQuery find(d->db);
        find.prepare(QStringLiteral("SELECT id FROM exams WHERE ticket = ? AND paper_set = ? AND paper_drawn = ?"));
        find.addBindValue(text(exam.ticket));
        find.addBindValue(exam.set);
        find.addBindValue(paper);
        if (!find.exec()) {
            return rollBack(find.lastError());
        }
        id = find.next() ? find.value(0).toLongLong() : 0;
    }
    QSqlQuery q(d->db);
    if (id != 0) {
        // A further hand-in of a recorded paper: its first hand-in stays, the latest is this one, with its points.
        q.prepare(QStringLiteral("UPDATE exams SET hand_ins = hand_ins + 1, latest_at = ?, latest_blank = ?, "
                                 "latest_modi = ?, latest_prog = ?, latest_total = ? WHERE id = ?"));
        for (const QVariant &v : {QVariant(at), optionalMarks(exam.blank), optionalMarks(exam.modi),
                                  optionalMarks(exam.prog), optionalMarks(exam.total), QVariant(id)}) {
            q.addBindValue(v);
        }
        if (!q.exec()) {
            return rollBack(q.lastError());
        }
        QSqlQuery drop(d->db);
        drop.prepare(QStringLiteral("DELETE FROM points WHERE exam_id = ?"));
        drop.addBindValue(id);
        if (!drop.exec()) {
            return rollBack(drop.lastError());
        }
    } else {
        q.prepare(QStringLiteral("INSERT INTO exams (handed_in, ticket, name, paper_set, blank, modi, prog, total, "
                                 "mode, seconds_used, paper_drawn, latest_at, latest_blank, latest_modi, latest_prog, "
                                 "latest_total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v :
             {QVariant(at), QVariant(text(exam.ticket)), QVariant(text(exam.name)), QVariant(exam.set),
              optionalMarks(exam.blank), optionalMarks(exam.modi), optionalMarks(exam.prog), optionalMarks(exam.total),
              QVariant(modeText(exam.mode)), QVariant(exam.secondsUsed), paper, QVariant(at), optionalMarks(exam.blank),
              optionalMarks(exam.modi), optionalMarks(exam.prog), optionalMarks(exam.total)}) {
            q.addBindValue(v);
        }
        if (!q.exec()) {
            return rollBack(q.lastError());
        }
        id = q.lastInsertId().toLongLong();
    }
    QSqlQuery point(d->db);
    point.prepare(QStringLiteral("INSERT INTO points (exam_id, question, point, marks, earned, error, answer, key) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery missed(d->db);
    missed.prepare(QStringLiteral("INSERT INTO point_summary (paper_set, question, point, times_missed, missed_at, "
                                  "missed_exam, error, answer, key) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)") +
                   missUpsert());
    QSqlQuery earned(d->db);
    earned.prepare(QStringLiteral("INSERT INTO point_summary (paper_set, question, point, earned_at, earned_exam) "
                                  "VALUES (?, ?, ?, ?, ?)") +
                   earnedUpsert());
    for (const PointRecord &p : exam.points) {
        for (const QVariant &v :
             {QVariant(id), QVariant(p.question), QVariant(p.point), QVariant(int(p.marks)), QVariant(p.earned ? 1 : 0),
              QVariant(text(p.error)), QVariant(text(p.answer)), QVariant(text(p.key))}) {
            point.addBindValue(v);
        }
        if (!point.exec()) {
            return rollBack(point.lastError());
        }
        QSqlQuery &summary = p.earned ? earned : missed;
        for (const QVariant &v :
             {QVariant(exam.set), QVariant(p.question), QVariant(p.point), QVariant(at), QVariant(id)}) {
            summary.addBindValue(v);
        }
        if (!p.earned) {
            summary.addBindValue(text(p.error));
            summary.addBindValue(text(p.answer));
            summary.addBindValue(text(p.key));
        }
        if (!summary.exec()) {
            return rollBack(summary.lastError());
        }
    }
    if (!d->db.commit()) {
        return rollBack(d->db.lastError());
    }
    d->error.clear();
    return id;
}

QList<ExamRecord> HistoryStore::exams() const
{
    QList<ExamRecord> list;
    if (!d->opened) {
        d->error = QStringLiteral("数据库未打开");
        return list;
    }
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, handed_in, ticket, name, paper_set, blank, modi, prog, total, "
                               "seconds_used, mode = 'practice', paper_drawn, hand_ins, latest_at, latest_blank, "
                               "latest_modi, latest_prog, latest_total FROM exams ORDER BY handed_in, id"))) {
        d->fail(QStringLiteral("成绩记录无法读取"), q.lastError());
        return list;
    }
    const QTimeZone zone = QTimeZone::systemTimeZone(); // once: finding it again for every row would cost more
    while (q.next()) {
        ExamRecord e;
        e.id = q.value(0).toLongLong();
        e.handedIn = timeOf(q.value(1), zone);
        e.ticket = q.value(2).toString();
        e.name = q.value(3).toString();
        e.set = q.value(4).toInt();
        e.blank = marksAt(q, 5);
        e.modi = marksAt(q, 6);
        e.prog = marksAt(q, 7);
        e.total = marksAt(q, 8);
        e.secondsUsed = q.value(9).toInt(); // 0 when not known
        e.mode = q.value(10).toInt() != 0 ? Mode::Practice : Mode::Exam;
        if (!q.isNull(11)) {
            e.paperDrawn = timeOf(q.value(11), zone);
        }
        e.handIns = q.value(12).toInt();
        e.latestHandedIn = timeOf(q.value(13), zone);
        e.latestBlank = marksAt(q, 14);
        e.latestModi = marksAt(q, 15);
        e.latestProg = marksAt(q, 16);
        e.latestTotal = marksAt(q, 17);
        list.append(std::move(e));
    }
    return list;
}

QList<PointRecord> HistoryStore::points(qint64 examId) const
{
    QList<PointRecord> list;
    if (!d->opened) {
        d->error = QStringLiteral("数据库未打开");
        return list;
    }
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT question, point, marks, earned, error, answer, key FROM points "
                             "WHERE exam_id = ? ORDER BY question, point"));
    q.addBindValue(examId);
    if (!q.exec()) {
        d->fail(QStringLiteral("得分点无法读取"), q.lastError());
        return list;
    }
    while (q.next()) {
        PointRecord p;
        p.question = q.value(0).toInt();
        p.point = q.value(1).toInt();
        p.marks = static_cast<qint16>(q.value(2).toInt());
        p.earned = q.value(3).toInt() != 0;
        p.error = q.value(4).toString();
        p.answer = q.value(5).toString();
        p.key = q.value(6).toString();
        list.append(std::move(p));
    }
    return list;
}

QList<NotebookEntry> HistoryStore::notebook() const
{
    QList<NotebookEntry> list;
    if (!d->opened) {
        d->error = QStringLiteral("数据库未打开");
        return list;
    }
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT paper_set, question, point, error, answer, key, missed_at, times_missed,"
                               " earned_at IS NOT NULL AND (earned_at, earned_exam) > (missed_at, missed_exam)"
                               " FROM point_summary WHERE times_missed > 0"
                               " ORDER BY paper_set, question, point"))) {
        d->fail(QStringLiteral("错题无法读取"), q.lastError());
        return list;
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    while (q.next()) {
        NotebookEntry n;
        n.set = q.value(0).toInt();
        n.question = q.value(1).toInt();
        n.point = q.value(2).toInt();
        n.error = q.value(3).toString();
        n.answer = q.value(4).toString();
        n.key = q.value(5).toString();
        n.missedAt = timeOf(q.value(6), zone);
        n.timesMissed = q.value(7).toInt();
        n.mastered = q.value(8).toInt() != 0;
        list.append(std::move(n));
    }
    return list;
}

} // namespace zelt::history
