#include "startup/Public.h"

#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/ExamClock.h"
#include "startup/FileServices.h"
#include "startup/Globals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace zelt
{

namespace
{

QString appPath(const QString &name)
{
    return paths::join(paths::appDir(), name);
}

// The saved state is three items; a save builds "<item>.new" for each, then the "Reload.ready" mark, then
// swaps. A save interrupted before the mark left incomplete parts: they are dropped. One interrupted after the
// mark is finished by rolling forward.
const QString kReload = QStringLiteral("Reload");
const QString kTime = QStringLiteral("MyTestTime");
const QString kNumber = QStringLiteral("MyNumberT");
const QString kNew = QStringLiteral(".new");
const QString kOld = QStringLiteral(".old");
const QString kReady = QStringLiteral("Reload.ready");

bool renameHost(const QString &from, const QString &to)
{
    return QDir().rename(paths::hostPath(from), paths::hostPath(to));
}

void removeQuietly(const QString &path)
{
    continueOnError([&] {
        if (FolderExists(path)) {
            DeleteFolder(path, true);
        } else if (NameExists(path)) {
            DeleteFile(path);
        }
    });
}

void dropIncompleteSave()
{
    removeQuietly(appPath(kReload + kNew));
    removeQuietly(appPath(kTime + kNew));
    removeQuietly(appPath(kNumber + kNew));
}

void commitSave()
{
    if (FolderExists(appPath(kReload + kNew))) {
        removeQuietly(appPath(kReload + kOld));
        if (NameExists(appPath(kReload))) {
            renameHost(appPath(kReload), appPath(kReload + kOld));
        }
        renameHost(appPath(kReload + kNew), appPath(kReload));
    }
    for (const QString &file : {kTime, kNumber}) {
        if (FileExists(appPath(file + kNew))) {
            const QString target = paths::hostPath(appPath(file));
            QFile::remove(target);
            renameHost(appPath(file + kNew), appPath(file));
        }
    }
    removeQuietly(appPath(kReady));
    if (NameExists(appPath(kReload + kOld))) {
        DeleteFolderTree(appPath(kReload + kOld));
    }
}

// Brings the saved state to a consistent form after a save that was cut short.
void recoverInterruptedSave()
{
    if (FileExists(appPath(kReady))) {
        commitSave();
        return;
    }
    dropIncompleteSave();
    // Without the mark no swap began; a previous copy left aside is the saved state.
    if (!NameExists(appPath(kReload)) && FolderExists(appPath(kReload + kOld))) {
        renameHost(appPath(kReload + kOld), appPath(kReload));
    }
}

} // namespace

bool SaveExamState()
{
    GlobalState &g = G();
    recoverInterruptedSave();
    // Each step skips its own failure; what could be built is committed. Only when the completion mark cannot be
    // written is nothing committed, since the swap would then not survive a crash.
    bool complete = continueOnError([] { CreateFolder(appPath(kReload + kNew)); });
    if (complete && NameExists(fixed::examineeFolder())) {
        complete = continueOnError([] {
                       if (!CopyFolderSkippingFailures(fixed::examineeFolder(), appPath(kReload + kNew))) {
                           throw Failure(QStringLiteral("not every file of the examinee folder was copied"));
                       }
                   }) &&
                   complete;
    }
    platform::waitMs(500);
    complete = continueOnError([&] {
                   if (g.ClockReader) {
                       WriteFields(appPath(kTime + kNew), {QVariant(g.ClockReader->TimeStr())});
                   } else {
                       WriteLines(appPath(kTime + kNew), {}); // no clock: an empty file
                   }
               }) &&
               complete;
    complete =
        continueOnError([&] { WriteFields(appPath(kNumber + kNew), {QVariant(static_cast<int>(g.PaperNO))}); }) &&
        complete;
    if (continueOnError([] { WriteLines(appPath(kReady), {}); })) {
        commitSave();
    } else {
        complete = false;
        dropIncompleteSave(); // the previous saved state stays as it was
    }
    g.StateSaved = true;
    return complete;
}

void RestoreExamState()
{
    GlobalState &g = G();
    recoverInterruptedSave();
    continueOnError([] {
        if (!NameExists(fixed::examineeFolder())) {
            CreateFolder(fixed::examineeFolder());
        }
    });
    continueOnError([] { CopyFolder(appPath(kReload), fixed::examineeFolder()); });
    platform::waitMs(500);
    QString time;
    if (!continueOnError([&] { time = ReadFirstField(appPath(kTime)); })) {
        time.clear();
    }
    g.ExamClock.reset();
    g.ClockReader.reset();
    g.ExamClock = std::make_shared<SetTime>();
    g.ClockReader = std::make_shared<GetTime>();
    g.ExamClock->SetReloadTime(time);
    g.ClockReader->WriteTime(g.ExamClock);
    continueOnError([&] {
        const QString field = ReadFirstField(appPath(kNumber));
        bool ok = false;
        const double value = field.trimmed().toDouble(&ok);
        if (ok && std::isfinite(value)) {
            const double rounded = std::nearbyint(value);
            if (rounded >= -32768 && rounded <= 32767) {
                g.PaperNO = static_cast<qint16>(rounded);
            }
        }
    });
}

bool SavedCopyHoldsExamineeFolder()
{
    const QString examinee = paths::hostPath(fixed::examineeFolder());
    const QString saved = paths::hostPath(appPath(kReload));
    if (!QFileInfo(examinee).isDir()) {
        return true;
    }
    if (!QFileInfo(saved).isDir()) {
        return false;
    }
    const QDir examineeDir(examinee);
    QDirIterator it(examinee, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile mine(file);
        QFile copy(QDir(saved).filePath(examineeDir.relativeFilePath(file)));
        if (!mine.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadOnly) || mine.size() != copy.size() ||
            mine.readAll() != copy.readAll()) {
            return false;
        }
    }
    return true;
}

bool LeaveExam()
{
    if (!G().StateSaved && !SaveExamState()) {
        return !NameExists(fixed::examineeFolder());
    }
    if (!NameExists(fixed::examineeFolder())) {
        return true;
    }
    if (!SavedCopyHoldsExamineeFolder()) {
        return false;
    }
    DeleteFolderTree(fixed::examineeFolder());
    return !NameExists(fixed::examineeFolder());
}

void DeleteFolderTree(const QString &path)
{
    continueOnError([&] {
        if (NameExists(path)) {
            DeleteFolder(path, true);
        }
    });
    platform::waitMs(300);
    continueOnError([&] {
        if (NameExists(path)) {
            DeleteFolder(path, false);
        }
    });
    platform::waitMs(300);
}

} // namespace zelt
