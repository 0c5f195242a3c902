#include "TestEnv.h"

#include "platform/Paths.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FreshClock.h"
#include "startup/Public.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt;

namespace
{

// One complete exam state: the examinee folder's files, the clock text and the paper number.
struct Version {
    QString name;
    QString time;
    qint16 paper = 0;
    QMap<QString, QByteArray> files; // relative path -> content
};

Version makeVersion(const QString &name, const QString &time, qint16 paper, int count, int shift)
{
    Version v{name, time, paper, {}};
    for (int i = shift; i < shift + count; ++i) {
        const QByteArray body = name.toLatin1() + '-' + QByteArray::number(i) + '-';
        v.files.insert(QStringLiteral("f%1.c").arg(i, 3, 10, QLatin1Char('0')), body.repeated(400));
        if (i % 4 == 0) {
            v.files.insert(QStringLiteral("sub/deeper/s%1.dat").arg(i), body);
        }
    }
    v.files.insert(QStringLiteral("题目.txt"), name.toUtf8());
    return v;
}

QString examinee()
{
    return platform::paths::hostPath(platform::fixed::examineeFolder());
}

void writeExaminee(startup::ExamState &state, const Version &v)
{
    QDir(examinee()).removeRecursively();
    for (auto it = v.files.cbegin(); it != v.files.cend(); ++it) {
        TestEnv::writeFile(examinee() + QLatin1Char('/') + it.key(), it.value());
    }
    startup::startClock(state, v.time);
    state.PaperNO = v.paper;
}

// A SaveExamState() running in a child process. The child writes one byte to its pipe when the save starts and
// one when it is done; it ends without destructors, as the parent owns the temporary folders.
struct ChildSave {
    pid_t pid = -1;
    int fd = -1;

    // Starts the child and waits until its save has started. False when it could not be started.
    bool start(startup::ExamState &state)
    {
        int ready[2];
        if (pipe(ready) != 0) {
            return false;
        }
        pid = fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            close(ready[0]);
            const char go = 1;
            (void)!write(ready[1], &go, 1);
            startup::SaveExamState(state);
            (void)!write(ready[1], &go, 1);
            _exit(0);
        }
        close(ready[1]);
        fd = ready[0];
        char go = 0;
        (void)!read(fd, &go, 1);
        return true;
    }

    // Waits for the child to end (killing it first when asked).
    void end(bool killFirst)
    {
        if (killFirst) {
            kill(pid, SIGKILL);
        }
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

// Runs SaveExamState() in a child process and kills it with SIGKILL after delayUs microseconds (it may have
// finished by then). Returns false when the child could not be started.
bool saveKilledAfter(startup::ExamState &state, qint64 delayUs)
{
    ChildSave save;
    if (!save.start(state)) {
        return false;
    }
    usleep(static_cast<useconds_t>(delayUs));
    save.end(true);
    return true;
}

// How long SaveExamState() takes in a child process as saveKilledAfter() starts it, left to finish. A child pays
// for copying the pages it writes, which can make its save much slower than the parent's (notably under
// AddressSanitizer).
qint64 childSaveUs(startup::ExamState &state)
{
    ChildSave save;
    if (!save.start(state)) {
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    char done = 0;
    (void)!read(save.fd, &done, 1);
    const qint64 us = clock.nsecsElapsed() / 1000;
    save.end(false);
    return us;
}

} // namespace

class SaveCrashTest : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void killedSaveLeavesOneWholeVersion()
    {
        TestEnv env;
        startup::ExamState state;
        const Version a = makeVersion(QStringLiteral("A"), QStringLiteral("00:45:10"), 3, 12, 0);
        const Version b = makeVersion(QStringLiteral("B"), QStringLiteral("00:12:34"), 8, 16, 6);
        const QList<const Version *> versions{&a, &b};

        // Undisturbed saves; the later ones, which also replace a saved state, set the range of the kill moments:
        // the slower of a save here and one in a child process, as the kills run it.
        writeExaminee(state, a);
        startup::SaveExamState(state);
        writeExaminee(state, b);
        QElapsedTimer clock;
        clock.start();
        startup::SaveExamState(state);
        const qint64 saveUs = qMax<qint64>(qMax(clock.nsecsElapsed() / 1000, childSaveUs(state)), 1000);

        const quint32 seed = qEnvironmentVariableIsSet("ZELT_CRASH_SEED")
                                 ? qEnvironmentVariableIntValue("ZELT_CRASH_SEED")
                                 : QRandomGenerator::global()->generate();
        qInfo("seed %u (set ZELT_CRASH_SEED to repeat), an undisturbed save takes %lld us", seed, saveUs);
        QRandomGenerator random(seed);

        const Version *saved = &b;
        int kept = 0, replaced = 0;
        constexpr int rounds = 42;
        for (int round = 0; round < rounds; ++round) {
            const Version *next = saved == &a ? &b : &a;
            writeExaminee(state, *next);
            // The first kill comes at once and the last long after the save ends; the others anywhere in between.
            const qint64 delay = round == 0 ? 0
                                 : round == rounds - 1
                                     ? 4 * saveUs
                                     : static_cast<qint64>(random.bounded(static_cast<double>(saveUs) * 2));
            QVERIFY(saveKilledAfter(state, delay));

            // Whatever the moment, a restore gives exactly one of the two versions.
            QDir(examinee()).removeRecursively();
            state = startup::ExamState(); // a new run of the program
            state.PaperNO = -1;
            startup::RestoreExamState(state);
            const Version *found = nullptr;
            for (const Version *v : versions) {
                if (state.PaperNO == v->paper) {
                    found = v;
                }
            }
            QVERIFY2(found, qPrintable(QStringLiteral("round %1, kill after %2 us: paper %3 belongs to no version")
                                           .arg(round)
                                           .arg(delay)
                                           .arg(state.PaperNO)));
            QVERIFY(state.ClockReader);
            QCOMPARE(state.ClockReader->TimeStr(), found->time);
            QVERIFY2(TestEnv::filesBelow(examinee(), QDir::System) == found->files,
                     qPrintable(QStringLiteral("round %1, kill after %2 us: the files are not those of version %3")
                                    .arg(round)
                                    .arg(delay)
                                    .arg(found->name)));
            (found == saved ? kept : replaced)++;
            saved = found;
        }
        qInfo("older version kept %d times, newer one saved %d times", kept, replaced);
        // The kill moments spread over the save: some land before it ends, some after.
        QVERIFY(kept > 0);
        QVERIFY(replaced > 0);
    }
};

QTEST_GUILESS_MAIN(SaveCrashTest)
#include "tst_savecrash.moc"
