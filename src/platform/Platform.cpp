/*
 * Keeps two replaceable seams, a wait and a random source, each a function-local std::function
 * that is used when set and bypassed when null, plus SingleInstance, which guards a lock file. The
 * ProcessStore defined here clears both seams whenever resetProcessState runs, so a replacement
 * made by one test does not reach the next.
 */
#include "platform/Platform.h"

#include "platform/Paths.h"
#include "platform/ProcessState.h"

#include <QDir>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

namespace zelt::platform
{

namespace
{
std::function<void(int)> &waitFunction()
{
    // Function-local, so it is built on first use, even when a static initializer in another file
    // sets it first.
    static std::function<void(int)> f;
    return f;
}
std::function<double()> &randomFunction()
{
    static std::function<double()> f;
    return f;
}
const ProcessStore seams([] {
    waitFunction() = nullptr;
    randomFunction() = nullptr;
});
} // namespace

void waitMs(int milliseconds)
{
    if (waitFunction()) {
        waitFunction()(milliseconds);
    } else if (milliseconds > 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
}

void setWaitFunction(std::function<void(int)> wait)
{
    waitFunction() = std::move(wait);
}

double randomUnit()
{
    if (randomFunction()) {
        return randomFunction()();
    }
    return QRandomGenerator::global()->generateDouble();
}

void setRandomSource(std::function<double()> source)
{
    randomFunction() = std::move(source);
}

struct SingleInstance::Impl {
    QString path;
    std::unique_ptr<QLockFile> lock;
};

SingleInstance::SingleInstance(const QString &lockName) : d(std::make_unique<Impl>())
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // Used only when the platform names no runtime folder; mkpath then creates whichever
        // folder is used.
        folder = paths::drivesRoot();
    }
    QDir().mkpath(folder);
    d->path = folder + QLatin1Char('/') + lockName;
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    // A repeated acquire on the same holder succeeds without touching the file again.
    if (d->lock && d->lock->isLocked()) {
        return true;
    }
    d->lock = std::make_unique<QLockFile>(d->path);
    d->lock->setStaleLockTime(0); // only a lock whose process is gone is stale
    // A zero timeout makes one attempt: false at once while a live copy holds the lock.
    return d->lock->tryLock(0);
}

QString SingleInstance::lockPath() const
{
    return d->path;
}

} // namespace zelt::platform
