/*
 * Exercises HistoryStore against real SQLite files, each test function getting a fresh TestEnv and
 * a database under its root. The tests cover several areas: recording and reading back attempts,
 * the journal mode, rollback of a failed record, refusal of files the store cannot use, and
 * migration from the schema 1 and 2 fixtures. They also cover merging hand-ins of one paper into
 * one exam, the notebook of missed points, and a writer killed in mid-write. Records are built by
 * point, exam and handIn, or parsed by attemptFrom from a short notation that describe mirrors for
 * notebook entries. RawDb seeds and inspects files through its own connection. main also serves as
 * the crash test's child: given "--record-forever <path>" it runs recordForever instead of the
 * tests.
 */
#include "TestEnv.h"

#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <signal.h>

using namespace zelt::history;

namespace
{

// Fixed UTC reference time: handIn and attemptFrom add whole minutes to it, so expected times can
// be rebuilt exactly and compared.
const QDateTime kStart(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);

// A connection of the test's own to a database file, apart from the store's, closed and removed when it goes.
class RawDb
{
  public:
    // Each instance registers a connection of its own, so several RawDb objects and the store's
    // connection can be open on one file at once; a file that cannot be opened ends the whole test
    // run.
    explicit RawDb(const QString &path)
    {
        // Numbering gives every connection a distinct name within the process; reusing a name
        // would make addDatabase replace a connection that may still be registered.
        static int counter = 0;
        m_name = QStringLiteral("raw-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open()) {
            qFatal("cannot open %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
        }
    }
    // The handle is closed inside an inner scope so that no QSqlDatabase copy is alive when
    // removeDatabase runs, which Qt requires to drop the connection without warning.
    ~RawDb()
    {
        {
            // Passing false fetches the registered connection without reopening it.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    // Any failing statement aborts the process with the SQL and its error, so a seed or fixture
    // can never be half applied without notice.
    void exec(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(sql)) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
    }
    // Returns the first column of the first row; a query that fails or yields no row is fatal too.
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(sql) || !q.next()) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        return q.value(0);
    }

  private:
    QString m_name;
};

// Mirrors grading: marks are kept only when the point is earned and the error text only when it is
// missed, so point(3, 0, true, {}, {}, {}, 40) has marks 40 and no error, while a missed point
// always has marks 0.
PointRecord point(int question, int index, bool earned, const QString &error = QString(),
                  const QString &answer = QString(), const QString &key = QString(), qint16 marks = 10)
{
    PointRecord p;
    p.question = question;
    p.point = index;
    p.earned = earned;
    p.marks = earned ? marks : qint16(0);
    p.error = earned ? QString() : error;
    p.answer = answer;
    p.key = key;
    return p;
}

// Every record built here has the same ticket and name, so they count as one candidate unless a
// test changes the ticket.
ExamRecord exam(int set, const QDateTime &at, const QList<PointRecord> &points = {})
{
    ExamRecord e;
    e.handedIn = at;
    e.ticket = QStringLiteral("2401000123");
    e.name = QStringLiteral("张三");
    e.set = set;
    e.points = points;
    return e;
}

// The attempt of a notebook case: "S<set>[@<minute>] <q>.<p><+|-> ...", e.g. "S3@5 1.0+ 1.1-": set 3, handed in
// at minute 5 (default: its index), point 0 of question 1 earned, point 1 missed. Its error texts name the attempt.
ExamRecord attemptFrom(const QString &text, int index)
{
    // The first word is the head "S<set>[@<minute>]"; every further word is one point.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QRegularExpression head(QStringLiteral("^S(\\d+)(?:@(\\d+))?$"));
    const QRegularExpressionMatch m = head.match(parts.value(0));
    if (!m.hasMatch()) {
        qFatal("bad attempt %s", qPrintable(text));
    }
    // Without "@", the minute is the recording index: "S5@10 1.0-" at index 0 is handed in at
    // kStart plus 600 seconds, while "S3 1.1-" at index 2 is handed in at plus 120.
    const int minute = m.captured(2).isEmpty() ? index : m.captured(2).toInt();
    ExamRecord e = exam(m.captured(1).toInt(), kStart.addSecs(60 * minute));
    for (const QString &p : parts.mid(1)) {
        // For "12.3+", the question is the text before the first dot (12) and the point is the
        // rest without its final sign (3).
        const int question = p.section(QLatin1Char('.'), 0, 0).toInt();
        const int idx = p.section(QLatin1Char('.'), 1).chopped(1).toInt();
        const bool earned = p.endsWith(QLatin1Char('+'));
        // The tag holds the recording index, so the error, answer and key of a point show which
        // attempt they came from; describe and notebook() read it back from the error text.
        const QString tag = QStringLiteral("第%1次").arg(index);
        e.points << point(question, idx, earned, QStringLiteral("错误") + tag, QStringLiteral("答") + tag,
                          QStringLiteral("键") + tag);
    }
    return e;
}

// A notebook entry as the cases write it: "<set>.<q>.<p> x<times> #<attempt of the latest miss> mastered|open".
QString describe(const NotebookEntry &n)
{
    // mid(3) drops the three characters before the number and chopped(1) drops the last one, so
    // the error of the attempt recorded as index 2 gives "2".
    const QString attempt = n.error.mid(3).chopped(1); // "错误第<n>次"
    // The answer and key must carry the same index as the error; if not, a suffix is added so that
    // a mismatch shows in the compared text.
    const bool consistent =
        n.answer == QStringLiteral("答第%1次").arg(attempt) && n.key == QStringLiteral("键第%1次").arg(attempt);
    // Example: set 3, question 1, point 1, missed once, latest miss in attempt 0, not mastered
    // gives "3.1.1 x1 #0 open".
    return QStringLiteral("%1.%2.%3 x%4 #%5 %6%7")
        .arg(n.set)
        .arg(n.question)
        .arg(n.point)
        .arg(n.timesMissed)
        .arg(attempt, n.mastered ? QStringLiteral("mastered") : QStringLiteral("open"),
             consistent ? QString() : QStringLiteral(" (answer or key of another attempt)"));
}

// Builds the database at path from an SQL fixture of tests/data (statements end with a semicolon at a line end).
void loadSql(const QString &fixture, const QString &path)
{
    // The folder is created first, since SQLite creates the file but not its missing directories.
    QDir().mkpath(QFileInfo(path).path());
    QFile sql(QStringLiteral(ZELT_TEST_DATA "/") + fixture);
    if (!sql.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(fixture));
    }
    RawDb raw(path);
    QString statement;
    for (const QString &line : QString::fromUtf8(sql.readAll()).split(QLatin1Char('\n'))) {
        // Only lines whose first characters are "--" are skipped; comments after SQL on a line are
        // passed on with it.
        if (line.startsWith(QLatin1String("--"))) {
            continue;
        }
        statement += line + QLatin1Char('\n');
        // Lines build up until one ends in a semicolon, so a statement may span lines; text after
        // the last semicolon is never run.
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            raw.exec(statement);
            statement.clear();
        }
    }
}

// One graded hand-in of the paper of set 5 drawn at kStart, by the candidate of exam(), at minute.
ExamRecord handIn(int minute, qint16 blank, const QList<PointRecord> &points = {})
{
    // Every hand-in built here shares set 5, the default ticket and the draw time kStart, so by
    // default they are hand-ins of one paper. The total is blank + 30 + 40, so blank 10 gives 80
    // and blank 30 gives 100; minute 20 gives 1200 seconds used.
    ExamRecord e = exam(5, kStart.addSecs(60 * minute), points);
    e.paperDrawn = kStart;
    e.blank = blank;
    e.modi = 30;
    e.prog = 40;
    e.total = static_cast<qint16>(blank + 70);
    e.secondsUsed = 60 * minute;
    return e;
}

// Gives an empty array when the path cannot be opened, so the before/after comparison also works
// when the path is not a readable file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The child of the crash test: records attempts into path without end, printing the number of each one that was
// committed, until it is killed. Attempt i has i % 7 + 1 points, which it also keeps as its seconds used.
int recordForever(const QString &path)
{
    // The child opens its own store; a failure is reported on stderr, which the parent prints if
    // it waits in vain.
    HistoryStore store(path);
    if (!store.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
        return 1;
    }
    // The long texts make each attempt write a lot of data, so a kill is more likely to land
    // during a write.
    const QString longText = QStringLiteral("很长的错误说明").repeated(200);
    for (int i = 0;; ++i) {
        // The set cycles through 1 to 10; the hand-in time is the current time.
        ExamRecord e = exam(i % 10 + 1, QDateTime::currentDateTime());
        // Attempt 5 has 6 points and 6 seconds used; the parent checks every stored exam against
        // this count.
        e.secondsUsed = i % 7 + 1;
        for (int p = 0; p < e.secondsUsed; ++p) {
            // Questions cycle 1, 2, 3 and even-numbered points are earned, so each attempt has
            // both earned and missed points.
            e.points << point(1 + p % 3, p, p % 2 == 0, longText, longText, longText);
        }
        // record returns 0 on failure, as the other tests rely on; the child then stops with exit
        // code 1.
        if (store.record(e) == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(store.error()));
            return 1;
        }
        // The number is printed only after record returned, and flushed at once because stdout to
        // a pipe is buffered, so the parent sees each commit as soon as it happens.
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

class HistoryStoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // The database lies in a subfolder of the environment root that the store or the test has to
    // create.
    QString dbPath() const { return env->root() + QStringLiteral("/db/history.sqlite"); }

  private Q_SLOTS:
    // init and cleanup run around every test function, so each one starts with an empty
    // environment and no database file.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void defaultPathIsInTheUserDataFolder()
    {
        QCOMPARE(HistoryStore::defaultPath(), env->dataDir() + QStringLiteral("/zelt/history.sqlite"));
    }

    // Two attempts are recorded with the later one first, to show that exams() orders by hand-in
    // time rather than by insertion.
    void recordsAndReadsBack()
    {
        HistoryStore store(dbPath());
        QVERIFY2(store.open(), qPrintable(store.error()));
        QCOMPARE(store.schemaVersion(), HistoryStore::currentSchemaVersion());
        QVERIFY(store.exams().isEmpty());

        // The texts contain leading spaces, a full-width semicolon, and double and single quotes,
        // and must come back byte for byte; the last point's marks are 40.
        ExamRecord later = exam(7, QDateTime::currentDateTime(),
                                {point(1, 0, false, QStringLiteral("第1处填空错误"), QStringLiteral("  s = s + i；"),
                                       QStringLiteral("s=s+i;")),
                                 point(1, 1, true, {}, QStringLiteral("return \"x,y\";"), QStringLiteral("'quoted'")),
                                 point(3, 0, true, {}, {}, {}, 40)});
        // Mixed scripts and an emoji check that names round-trip through the database unchanged.
        later.name = QStringLiteral("李四·Ärger 😀");
        later.blank = 10;
        // Missing, zero and negative marks are each stored and read back as they are, so "absent"
        // is never confused with 0.
        later.modi = std::nullopt;
        later.prog = 40;
        later.total = std::nullopt;
        later.secondsUsed = 1234;
        later.mode = Mode::Practice;
        // exam() leaves the mode unset, which reads back as Mode::Exam below.
        ExamRecord earlier = exam(1, later.handedIn.addDays(-1));
        earlier.ticket = QString(); // a null text reads back as an empty one
        earlier.blank = 30;
        earlier.modi = 0;
        earlier.prog = -3;
        earlier.total = 27;

        const qint64 laterId = store.record(later);
        const qint64 earlierId = store.record(earlier);
        // A zero id means the record failed; two distinct positive ids mean both were stored.
        QVERIFY2(laterId > 0 && earlierId > 0 && laterId != earlierId, qPrintable(store.error()));

        // Read by another store on the same file, as the history window does.
        HistoryStore reader(dbPath());
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        const QList<ExamRecord> exams = reader.exams();
        QCOMPARE(exams.size(), 2);
        const ExamRecord &a = exams[0]; // oldest first
        const ExamRecord &b = exams[1];
        QCOMPARE(a.id, earlierId);
        QCOMPARE(a.handedIn, earlier.handedIn);
        QCOMPARE(a.ticket, QString(QLatin1String("")));
        QCOMPARE(a.set, 1);
        QCOMPARE(a.blank, std::optional<qint16>(30));
        QCOMPARE(a.modi, std::optional<qint16>(0));
        QCOMPARE(a.prog, std::optional<qint16>(-3));
        QCOMPARE(a.total, std::optional<qint16>(27));
        QCOMPARE(a.mode, Mode::Exam);
        QVERIFY(a.points.isEmpty()); // exams() leaves the points out

        QCOMPARE(b.id, laterId);
        QCOMPARE(b.handedIn, later.handedIn);
        // Read in the local time of this system, as it was given.
        QCOMPARE(b.handedIn.date(), later.handedIn.date());
        QCOMPARE(b.handedIn.time(), later.handedIn.time());
        QCOMPARE(b.ticket, later.ticket);
        QCOMPARE(b.name, later.name);
        QCOMPARE(b.set, 7);
        QCOMPARE(b.blank, std::optional<qint16>(10));
        QVERIFY(!b.modi.has_value());
        QCOMPARE(b.prog, std::optional<qint16>(40));
        QVERIFY(!b.total.has_value());
        QCOMPARE(b.secondsUsed, 1234);
        QCOMPARE(b.mode, Mode::Practice);

        const QList<PointRecord> points = reader.points(laterId);
        QCOMPARE(points.size(), 3);
        for (qsizetype i = 0; i < points.size(); ++i) {
            const PointRecord &got = points[i];
            const PointRecord &want = later.points[i];
            QCOMPARE(got.question, want.question);
            QCOMPARE(got.point, want.point);
            QCOMPARE(got.marks, want.marks);
            QCOMPARE(got.earned, want.earned);
            // A point whose error was null, as point() makes for earned ones, reads back with an
            // empty error.
            QCOMPARE(got.error, want.error.isNull() ? QString(QLatin1String("")) : want.error);
            QCOMPARE(got.answer, want.answer);
            QCOMPARE(got.key, want.key);
        }
        QVERIFY(reader.points(earlierId).isEmpty());
        // The sum of two positive ids is larger than both, so it names no stored exam and must
        // give an empty list.
        QVERIFY(reader.points(laterId + earlierId).isEmpty());
    }

    // The store is closed before the raw connection opens; WAL mode is kept in the file by SQLite,
    // so a fresh connection still reports it.
    void writesAheadLog()
    {
        {
            HistoryStore store(dbPath());
            QVERIFY2(store.open(), qPrintable(store.error()));
        }
        RawDb raw(dbPath());
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    void aFailedRecordLeavesNothing()
    {
        HistoryStore store(dbPath());
        // record on a store that was never opened returns 0 and sets an error instead of touching
        // the file.
        QVERIFY(store.record(exam(1, kStart)) == 0); // not open yet
        QVERIFY(!store.error().isEmpty());
        QVERIFY2(store.open(), qPrintable(store.error()));
        QVERIFY(store.record(exam(1, kStart, {point(1, 0, true)})) > 0);
        // The second point breaks a rule of the database after the attempt and its first point were written.
        const ExamRecord bad =
            exam(2, kStart.addSecs(60), {point(2, 0, false, QStringLiteral("错")), point(4, 0, true)});
        QCOMPARE(store.record(bad), qint64(0));
        QVERIFY(!store.error().isEmpty());
        // A record without a valid hand-in time is refused as well.
        ExamRecord noTime = exam(2, QDateTime());
        QCOMPARE(store.record(noTime), qint64(0));
        // Only the first attempt and its single point remain, so the bad attempt's first point was
        // undone with it.
        QCOMPARE(store.exams().size(), 1);
        RawDb raw(dbPath());
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM points")).toInt(), 1);
        // The store goes on working after a failure.
        QVERIFY(store.record(exam(3, kStart.addSecs(120))) > 0);
        QCOMPARE(store.exams().size(), 2);
    }

    void refusesWhatItCannotUse_data()
    {
        // errorPart is a fragment that the store's error text must contain for each kind of
        // unusable file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("not a database") << "garbage"
                                        << "不是可读的成绩记录数据库";
        QTest::newRow("a newer schema") << "newer"
                                        << "比本程序认识的版本";
        QTest::newRow("another program's database") << "foreign"
                                                    << "其他程序的数据库";
        QTest::newRow("a folder") << "folder"
                                  << "不是文件";
    }

    // Each row creates a file the store must refuse. Opening has to fail with the expected
    // message, recording and reading must then do nothing, and the file on disk must keep every
    // byte.
    void refusesWhatItCannotUse()
    {
        QFETCH(QString, kind);
        QFETCH(QString, errorPart);
        QDir().mkpath(QFileInfo(dbPath()).path());
        if (kind == QLatin1String("garbage")) {
            // Plain text repeated into a file of several kilobytes, which is not a SQLite
            // database.
            TestEnv::writeFile(dbPath(), QByteArray("这不是数据库。\n").repeated(300));
        } else if (kind == QLatin1String("newer")) {
            RawDb raw(dbPath());
            // A valid database whose user_version is one above what the store knows.
            raw.exec(QStringLiteral("CREATE TABLE exams (id INTEGER PRIMARY KEY, later TEXT)"));
            raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(HistoryStore::currentSchemaVersion() + 1));
        } else if (kind == QLatin1String("foreign")) {
            RawDb raw(dbPath());
            // A valid SQLite file with an unrelated table and user_version left at 0.
            raw.exec(QStringLiteral("CREATE TABLE recipes (name TEXT)"));
        } else {
            // A directory at the database path; readAll gives an empty array for it before and
            // after.
            QVERIFY(QDir().mkpath(dbPath()));
        }
        const QByteArray before = readAll(dbPath());
        HistoryStore store(dbPath());
        QVERIFY(!store.open());
        QVERIFY2(store.error().contains(errorPart), qPrintable(store.error()));
        QCOMPARE(store.record(exam(1, kStart)), qint64(0));
        QVERIFY(store.exams().isEmpty());
        QCOMPARE(readAll(dbPath()), before); // the user's file stays as it was
        QVERIFY(QFileInfo::exists(dbPath()));
    }

    void migratesTheFirstSchema()
    {
        loadSql(QStringLiteral("history-v1.sql"), dbPath());
        // The temporary RawDb is destroyed at the end of this statement, so its connection is gone
        // before the store opens the file.
        QCOMPARE(RawDb(dbPath()).scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        HistoryStore store(dbPath());
        QVERIFY2(store.open(), qPrintable(store.error()));
        QCOMPARE(store.schemaVersion(), 3);
        QCOMPARE(HistoryStore::currentSchemaVersion(), 3);

        const QList<ExamRecord> exams = store.exams();
        QCOMPARE(exams.size(), 2);
        QCOMPARE(exams[0].handedIn, QDateTime(QDate(2026, 3, 1), QTime(1, 30), Qt::UTC));
        QCOMPARE(exams[0].name, QStringLiteral("张三"));
        QCOMPARE(exams[0].set, 4);
        QCOMPARE(exams[0].total, std::optional<qint16>(80));
        QCOMPARE(exams[0].mode, Mode::Exam);
        // Attempts from schema 1 have no time used and read back as 0.
        QCOMPARE(exams[0].secondsUsed, 0); // not known for the old attempts
        QCOMPARE(exams[1].modi, std::optional<qint16>(0));
        const QList<PointRecord> points = store.points(exams[0].id);
        QCOMPARE(points.size(), 4);
        QCOMPARE(points[1].error, QStringLiteral("第2处填空错误"));
        QCOMPARE(points[1].answer, QStringLiteral("b=0;"));
        // A key absent from the old schema reads back as empty, not null.
        QCOMPARE(points[1].key, QString(QLatin1String("")));

        QStringList notebook;
        for (const NotebookEntry &n : store.notebook()) {
            // mastered is printed as 1 or 0.
            notebook << QStringLiteral("%1.%2.%3 %4").arg(n.set).arg(n.question).arg(n.point).arg(n.mastered);
        }
        QCOMPARE(notebook, (QStringList{"4.1.1 1", "4.2.0 0"}));

        // The new columns take new attempts.
        ExamRecord e =
            exam(4, QDateTime::currentDateTime(),
                 {point(2, 0, false, QStringLiteral("修改错误"), QStringLiteral("x=1;"), QStringLiteral("x=0;"))});
        e.secondsUsed = 600;
        e.mode = Mode::Practice;
        const qint64 id = store.record(e);
        QVERIFY2(id > 0, qPrintable(store.error()));
        // A second store reopens the migrated file, showing the version stays at 3 and that the
        // new columns were written.
        HistoryStore again(dbPath());
        QVERIFY2(again.open(), qPrintable(again.error()));
        QCOMPARE(again.schemaVersion(), 3);
        QCOMPARE(again.exams().size(), 3);
        QCOMPARE(again.exams().last().secondsUsed, 600);
        QCOMPARE(again.exams().last().mode, Mode::Practice);
        QCOMPARE(again.points(id).value(0).key, QStringLiteral("x=0;"));
    }

    // A database of the version before papers were known keeps every row as an exam of one hand-in, and takes
    // further hand-ins of a paper as one exam.
    void migratesTheSecondSchema()
    {
        loadSql(QStringLiteral("history-v2.sql"), dbPath());
        {
            HistoryStore store(dbPath());
            QVERIFY2(store.open(), qPrintable(store.error()));
            QCOMPARE(store.schemaVersion(), 3);
        }
        HistoryStore store(dbPath());
        QVERIFY2(store.open(), qPrintable(store.error()));
        const QList<ExamRecord> exams = store.exams();
        QCOMPARE(exams.size(), 3);
        QStringList rows;
        for (const ExamRecord &e : exams) {
            // Migrated rows have no known draw, so each is an exam of one hand-in whose latest
            // values equal its first.
            QVERIFY(!e.paperDrawn.isValid());
            QCOMPARE(e.latestHandedIn, e.handedIn);
            QCOMPARE(e.latestBlank, e.blank);
            QCOMPARE(e.latestModi, e.modi);
            QCOMPARE(e.latestProg, e.prog);
            rows << QStringLiteral("%1 %2 x%3 latest %4")
                        .arg(e.set)
                        .arg(e.total ? QString::number(*e.total) : QStringLiteral("-"))
                        .arg(e.handIns)
                        .arg(e.latestTotal ? QString::number(*e.latestTotal) : QStringLiteral("-"));
        }
        QCOMPARE(rows, (QStringList{"4 80 x1 latest 80", "4 100 x1 latest 100", "6 - x1 latest -"}));
        QCOMPARE(exams[1].secondsUsed, 2100);
        QCOMPARE(store.points(exams[0].id).value(1).key, QStringLiteral("b=2;"));
        QStringList notebook;
        for (const NotebookEntry &n : store.notebook()) {
            notebook << QStringLiteral("%1.%2.%3 %4").arg(n.set).arg(n.question).arg(n.point).arg(n.mastered);
        }
        QCOMPARE(notebook, (QStringList{"4.1.1 1"}));

        // Both hand-ins share set 5, ticket and draw, so they become one new exam with two
        // hand-ins, which comes last.
        QVERIFY(store.record(handIn(1, 10)) > 0);
        QVERIFY(store.record(handIn(9, 30)) > 0);
        QCOMPARE(store.exams().size(), 4);
        QCOMPARE(store.exams().last().handIns, 2);
    }

    // Which hand-ins are one exam: an exam of the same ticket, set and paper; never practice, never a paper whose
    // draw is not known.
    void handInsOfOnePaperAreOneExam_data()
    {
        QTest::addColumn<QString>("change"); // what the second hand-in has otherwise
        QTest::addColumn<int>("exams");
        QTest::newRow("same paper") << QString() << 1;
        QTest::newRow("another draw") << QStringLiteral("drawn") << 2;
        QTest::newRow("another ticket") << QStringLiteral("ticket") << 2;
        QTest::newRow("another set") << QStringLiteral("set") << 2;
        QTest::newRow("draw not known") << QStringLiteral("unknown") << 2;
        QTest::newRow("practice") << QStringLiteral("practice") << 2;
    }

    // Records two hand-ins of set 5 drawn at kStart, at minutes 20 and 35, and changes one
    // property of the second (or of both) per row.
    void handInsOfOnePaperAreOneExam()
    {
        QFETCH(QString, change);
        QFETCH(int, exams);
        HistoryStore store(dbPath());
        QVERIFY2(store.open(), qPrintable(store.error()));
        ExamRecord first = handIn(20, 10);
        ExamRecord second = handIn(35, 30);
        if (change == QLatin1String("drawn")) {
            second.paperDrawn = kStart.addSecs(1);
        } else if (change == QLatin1String("ticket")) {
            second.ticket = QStringLiteral("2401000124");
        } else if (change == QLatin1String("set")) {
            second.set = 6;
        } else if (change == QLatin1String("unknown")) {
            // With no draw on either hand-in, matching papers cannot be told apart, so they stay
            // apart.
            first.paperDrawn = second.paperDrawn = QDateTime();
        } else if (change == QLatin1String("practice")) {
            first.mode = second.mode = Mode::Practice;
        }
        const qint64 a = store.record(first);
        const qint64 b = store.record(second);
        QVERIFY2(a > 0 && b > 0, qPrintable(store.error()));
        // When hand-ins merge, record returns the id of the existing exam for the second one.
        QCOMPARE(a == b, exams == 1);
        QCOMPARE(store.exams().size(), exams);
        for (const ExamRecord &e : store.exams()) {
            // Merged gives one exam with 3 - 1 = 2 hand-ins; kept apart gives two exams with 3 - 2
            // = 1 hand-in each.
            QCOMPARE(e.handIns, 3 - exams);
        }
    }

    // The exam of a paper keeps its first graded hand-in (time, marks, total, time used: what the charts show),
    // counts every hand-in and holds the latest one's marks and points.
    void aPaperKeepsItsFirstTotalAndItsLatestHandIn()
    {
        HistoryStore store(dbPath());
        QVERIFY2(store.open(), qPrintable(store.error()));
        // First hand-in: minute 20, blank 10, total 80, one missed and one earned point.
        const qint64 id = store.record(
            handIn(20, 10,
                   {point(1, 0, false, QStringLiteral("第1处填空错误"), QStringLiteral("b=0;"), QStringLiteral("b=2;")),
                    point(2, 0, true, {}, QStringLiteral("x=0;"), QStringLiteral("x=0;"))}));
        QVERIFY2(id > 0, qPrintable(store.error()));
        // The second hand-in has no points and another name; only its marks and count should show.
        ExamRecord second = handIn(35, 20);
        second.name = QStringLiteral("另一个名字"); // the first hand-in's name stays
        QCOMPARE(store.record(second), id);
        // Third hand-in: minute 50, blank 30, total 100, and the point missed at first now earned.
        const ExamRecord third =
            handIn(50, 30, {point(1, 0, true, {}, QStringLiteral("b=2;"), QStringLiteral("b=2;"))});
        QCOMPARE(store.record(third), id);

        HistoryStore reader(dbPath());
        QVERIFY2(reader.open(), qPrintable(reader.error()));
        const QList<ExamRecord> exams = reader.exams();
        QCOMPARE(exams.size(), 1);
        const ExamRecord &e = exams.first();
        QCOMPARE(e.id, id);
        QCOMPARE(e.paperDrawn, kStart);
        QCOMPARE(e.handIns, 3);
        QCOMPARE(e.handedIn, kStart.addSecs(60 * 20));
        QCOMPARE(e.name, QStringLiteral("张三"));
        QCOMPARE(e.blank, std::optional<qint16>(10));
        // The total and time used stay those of the first hand-in (80, 1200 s), while the latest
        // values come from the third.
        QCOMPARE(e.total, std::optional<qint16>(80));
        QCOMPARE(e.secondsUsed, 20 * 60);
        QCOMPARE(e.latestHandedIn, third.handedIn);
        QCOMPARE(e.latestBlank, std::optional<qint16>(30));
        QCOMPARE(e.latestModi, std::optional<qint16>(30));
        QCOMPARE(e.latestProg, std::optional<qint16>(40));
        QCOMPARE(e.latestTotal, std::optional<qint16>(100));
        const QList<PointRecord> points = reader.points(id);
        // The stored points are those of the latest hand-in only: its single point, not the two of
        // the first.
        QCOMPARE(points.size(), 1);
        QCOMPARE(points[0].earned, true);
        QCOMPARE(points[0].answer, QStringLiteral("b=2;"));
        // The notebook learnt from every hand-in: the blank missed at first is mastered.
        const QList<NotebookEntry> notebook = reader.notebook();
        QCOMPARE(notebook.size(), 1);
        QCOMPARE(notebook[0].mastered, true);
    }

    void notebook_data()
    {
        // Each attempt uses attemptFrom's notation; each expected line uses describe's, sorted by
        // set, question and point.
        QTest::addColumn<QStringList>("attempts"); // in the order they are recorded
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one miss") << QStringList{"S3 1.0+ 1.1-"} << QStringList{"3.1.1 x1 #0 open"};
        QTest::newRow("earned later") << QStringList{"S3 1.1-", "S3 1.1+"} << QStringList{"3.1.1 x1 #0 mastered"};
        QTest::newRow("earned later in another set")
            << QStringList{"S3 1.1-", "S4 1.1+"} << QStringList{"3.1.1 x1 #0 open"};
        QTest::newRow("missed again after it was earned")
            << QStringList{"S3 1.1-", "S3 1.1+", "S3 1.1-"} << QStringList{"3.1.1 x2 #2 open"};
        QTest::newRow("earned, missed, earned")
            << QStringList{"S3 1.1-", "S3 1.1+", "S3 1.1-", "S3 1.1+"} << QStringList{"3.1.1 x2 #2 mastered"};
        QTest::newRow("earned before the miss") << QStringList{"S3 2.0+", "S3 2.0-"} << QStringList{"3.2.0 x1 #1 open"};
        QTest::newRow("a later attempt without that question")
            << QStringList{"S3 2.0-", "S3 1.0+ 3.0+"} << QStringList{"3.2.0 x1 #0 open"};
        QTest::newRow("each point on its own")
            << QStringList{"S1 1.0- 1.1- 3.0-", "S1 1.0+ 1.1- 3.0+"}
            << QStringList{"1.1.0 x1 #0 mastered", "1.1.1 x2 #1 open", "1.3.0 x1 #0 mastered"};
        QTest::newRow("the same point in another question")
            << QStringList{"S1 1.0- 2.0-", "S1 2.0+"} << QStringList{"1.1.0 x1 #0 open", "1.2.0 x1 #0 mastered"};
        QTest::newRow("by set, question and point")
            << QStringList{"S9 3.0-", "S2 2.1- 1.0-", "S2 1.2-"}
            << QStringList{"2.1.0 x1 #1 open", "2.1.2 x1 #2 open", "2.2.1 x1 #1 open", "9.3.0 x1 #0 open"};
        // The order is the time of the hand-in, not the order of recording.
        QTest::newRow("an earning recorded later but handed in before")
            << QStringList{"S5@10 1.0-", "S5@5 1.0+"} << QStringList{"5.1.0 x1 #0 open"};
        // The miss at minute 5 comes before the earning at minute 10, so the point is mastered and
        // its latest miss is attempt 1.
        QTest::newRow("a miss recorded later but handed in before")
            << QStringList{"S5@10 1.0+", "S5@5 1.0-"} << QStringList{"5.1.0 x1 #1 mastered"};
        // Both are misses; the one at minute 10, recorded first as index 0, is the latest by time.
        QTest::newRow("the latest miss by time")
            << QStringList{"S5@10 1.0-", "S5@5 1.0-"} << QStringList{"5.1.0 x2 #0 open"};
        // At the same time, the one recorded later counts as later.
        QTest::newRow("same time, earned second")
            << QStringList{"S5@1 1.0-", "S5@1 1.0+"} << QStringList{"5.1.0 x1 #0 mastered"};
        QTest::newRow("same time, missed second")
            << QStringList{"S5@1 1.0+", "S5@1 1.0-"} << QStringList{"5.1.0 x1 #1 open"};
        // With equal times the later recorded miss, index 1, is taken as the latest.
        QTest::newRow("same time, two misses")
            << QStringList{"S5@1 1.0-", "S5@1 1.0-"} << QStringList{"5.1.0 x2 #1 open"};
        QTest::newRow("same time, missed between two earnings")
            << QStringList{"S5@1 1.0+", "S5@1 1.0-", "S5@1 1.0+"} << QStringList{"5.1.0 x1 #1 mastered"};
        QTest::newRow("nothing missed") << QStringList{"S1 1.0+ 2.0+ 3.0+"} << QStringList{};
    }

    void notebook()
    {
        QFETCH(QStringList, attempts);
        QFETCH(QStringList, expected);
        HistoryStore store(dbPath());
        QVERIFY2(store.open(), qPrintable(store.error()));
        for (int i = 0; i < attempts.size(); ++i) {
            // The recording index is passed on, so each point's texts carry the index that
            // describe and the check below read back.
            QVERIFY2(store.record(attemptFrom(attempts[i], i)) > 0, qPrintable(store.error()));
        }
        const QList<NotebookEntry> entries = store.notebook();
        QStringList got;
        for (const NotebookEntry &n : entries) {
            got << describe(n);
        }
        QCOMPARE(got, expected);
        // The time of the entry is that of its latest miss.
        for (const NotebookEntry &n : entries) {
            // The index in the error text picks the attempt, whose hand-in time is rebuilt from
            // the same notation to compare with missedAt.
            const int index = n.error.mid(3).chopped(1).toInt();
            QCOMPARE(n.missedAt, attemptFrom(attempts[index], index).handedIn);
        }
    }

    // A writer killed at any moment leaves a database that opens, is intact and holds only whole attempts, among
    // them every one it had committed.
    void survivesAKilledWriter()
    {
        QDir().mkpath(QFileInfo(dbPath()).path());
        // Reset to the stored count after every round, so each round's check covers the rows
        // already in the file plus the new child's reports.
        int committed = 0; // attempts stored before this round and those its child reported committed
        for (int round = 0; round < 4; ++round) {
            QProcess child;
            // The child is this same test executable, which main sends to recordForever when given
            // the flag.
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({QStringLiteral("--record-forever"), dbPath()});
            child.start();
            QVERIFY(child.waitForStarted());
            QByteArray out;
            // Let it commit a few attempts, then kill it wherever it is: a little later in every round.
            while (out.count('\n') < 5 + round * 3) {
                // Waits up to ten seconds for more output; on timeout, the child's stderr explains
                // why.
                QVERIFY2(child.waitForReadyRead(10000), child.readAllStandardError().constData());
                out += child.readAllStandardOutput();
            }
            // The extra delay grows 0, 7, 14, 21 ms over the rounds, so the kill falls at
            // different moments of a write.
            QTest::qSleep(round * 7);
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            // SIGKILL gives the child no chance to finish or roll back, which QProcess reports as
            // a crash exit.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            out += child.readAllStandardOutput();
            // The last number printed is the index of the latest reported commit: a last line of 7
            // means 8 attempts from this child.
            committed += out.trimmed().split('\n').last().toInt() + 1; // each child counts from 0

            HistoryStore store(dbPath());
            // Opening must succeed after the kill, with SQLite recovering the journal left by the
            // child.
            QVERIFY2(store.open(), qPrintable(store.error()));
            {
                RawDb raw(dbPath());
                QCOMPARE(raw.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
                // No point may belong to an exam that is not stored, which would show a partly
                // written attempt.
                QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM points WHERE exam_id NOT IN "
                                                   "(SELECT id FROM exams)"))
                             .toInt(),
                         0);
            }
            const QList<ExamRecord> exams = store.exams();
            // Every reported attempt is there; at most one more was committed but not yet reported.
            QVERIFY2(exams.size() == committed || exams.size() == committed + 1,
                     qPrintable(QStringLiteral("%1 stored, %2 reported").arg(exams.size()).arg(committed)));
            // Takes the actual count, including an attempt that was committed but not reported, as
            // the base for the next round.
            committed = static_cast<int>(exams.size()); // the next child adds to what is there
            for (const ExamRecord &e : exams) {
                // recordForever gives every attempt as many points as seconds used, so any
                // difference means an attempt was stored only in part.
                QCOMPARE(store.points(e.id).size(), e.secondsUsed);
            }
        }
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly the flag and one path start the crash child; any other command line runs the tests
    // with the usual QTest options.
    if (argc == 3 && qstrcmp(argv[1], "--record-forever") == 0) {
        return recordForever(QString::fromLocal8Bit(argv[2]));
    }
    HistoryStoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historystore.moc"
