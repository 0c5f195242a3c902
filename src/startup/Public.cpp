#include "startup/Public.h"

#include "platform/AppLayout.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/ExamClock.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"
#include "startup/FreshClock.h"
#include "startup/Keywords.h"
#include "startup/NumberText.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cmath>

namespace zelt::startup
{

namespace
{

QString appPath(const QString &name)
{
    return platform::paths::join(platform::paths::appDir(), name);
}

// The saved state is four items; a save builds "<item>.new" for each, then the "Reload.ready" mark, then
// swaps. A save interrupted before the mark left incomplete parts: they are dropped. One interrupted after the
// mark is finished by rolling forward.
const QString kReload = platform::layout::savedFolderName();
const QString kTime = platform::layout::savedTimeName();
const QString kNumber = platform::layout::savedNumberName();
// Our own item beside the classic three: when the saved paper was drawn (ExamState::PaperDrawn), one quoted text
// (ISO 8601, UTC, milliseconds), empty when not known. A saved state without it resumes as one that does not know.
const QString kDrawn = QStringLiteral("PaperDrawn");
const QString kNew = QStringLiteral(".new");
const QString kOld = QStringLiteral(".old");
const QString kReady = QStringLiteral("Reload.ready");

bool renameHost(const QString &from, const QString &to)
{
    return QDir().rename(platform::paths::hostPath(from), platform::paths::hostPath(to));
}

void removeQuietly(const QString &path)
{
    platform::continueOnError([&] {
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
    removeQuietly(appPath(kDrawn + kNew));
}

// Swaps the new items in; false (with problem) when an item could not take its place.
bool commitSave(QString *problem = nullptr)
{
    bool ok = true;
    const auto failed = [&](const QString &name) {
        ok = false;
        if (problem && problem->isEmpty()) {
            *problem = QStringLiteral("无法替换%1").arg(name);
        }
    };
    if (FolderExists(appPath(kReload + kNew))) {
        removeQuietly(appPath(kReload + kOld));
        if (NameExists(appPath(kReload)) && !renameHost(appPath(kReload), appPath(kReload + kOld))) {
            failed(kReload);
        }
        if (!renameHost(appPath(kReload + kNew), appPath(kReload))) {
            failed(kReload);
        }
    }
    for (const QString &file : {kTime, kNumber, kDrawn}) {
        if (FileExists(appPath(file + kNew))) {
            const QString target = platform::paths::hostPath(appPath(file));
            if (QFileInfo(target).isDir()) {
                removeQuietly(appPath(file)); // a folder in the file's place
            } else {
                QFile::remove(target);
            }
            if (!renameHost(appPath(file + kNew), appPath(file))) {
                failed(file);
            }
        }
    }
    if (ok) {
        removeQuietly(appPath(kReady));
    }
    if (NameExists(appPath(kReload + kOld))) {
        DeleteFolderTree(appPath(kReload + kOld));
    }
    return ok;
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

namespace
{

const QString kLive = QStringLiteral("ExamInProgress");
const QString kBackup = QStringLiteral("Backup");

std::optional<qint16> numberField(const QString &field)
{
    const std::optional<double> value = numberInText(field);
    if (!value) {
        return std::nullopt;
    }
    const double rounded = std::nearbyint(*value);
    if (rounded < -32768 || rounded > 32767) {
        return std::nullopt;
    }
    return static_cast<qint16>(rounded);
}

std::optional<qint16> savedNumber()
{
    std::optional<qint16> number;
    platform::continueOnError([&] { number = numberField(ReadFirstField(appPath(kNumber))); });
    return number;
}

// The draw time as the saved state and the record of the exam in progress hold it, and back.
QString drawnText(const QDateTime &drawn)
{
    return drawn.isValid() ? drawn.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime drawnFrom(const QString &text)
{
    const QDateTime drawn = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    return drawn.isValid() ? drawn.toUTC() : QDateTime();
}

QDateTime savedDrawn()
{
    QDateTime drawn;
    platform::continueOnError([&] {
        if (FileExists(appPath(kDrawn))) {
            drawn = drawnFrom(ReadFirstField(appPath(kDrawn)));
        }
    });
    return drawn;
}

QString savedTime()
{
    QString time;
    if (!platform::continueOnError([&] { time = ReadFirstField(appPath(kTime)); })) {
        time.clear();
    }
    return time;
}

// What a save writes beside the examinee folder.
struct SavedPaper {
    QString time;
    qint16 number = 0;
    QDateTime drawn;
};

// The time, number and draw time a save writes: the paper of this run, else the exam in progress or the saved exam.
SavedPaper stateToSave(const ExamState &state)
{
    if (state.ClockReader) {
        QString time;
        platform::continueOnError([&] { time = state.ClockReader->TimeStr(); });
        return {time, state.PaperNO, state.PaperDrawn};
    }
    if (const std::optional<ExamInProgress> live = ReadExamInProgress()) {
        return {live->time, live->number, live->drawn};
    }
    if (SavedExamExists()) {
        return {savedTime(), savedNumber().value_or(state.PaperNO), savedDrawn()};
    }
    return {QString(), state.PaperNO, state.PaperDrawn};
}

bool folderIsEmpty(const QString &windowsFolder)
{
    return QDir(platform::paths::hostPath(windowsFolder))
        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The saved state holds the exam as it is now: the examinee folder, the clock's time and the set number.
bool savedStateIsCurrent(const ExamState &state)
{
    if (!SavedCopyHoldsExamineeFolder()) {
        return false;
    }
    const SavedPaper paper = stateToSave(state);
    return savedTime() == paper.time && savedNumber() == paper.number && savedDrawn() == paper.drawn;
}

void copyMissingFromSave()
{
    const QString saved = platform::paths::hostPath(appPath(kReload));
    if (!QFileInfo(saved).isDir()) {
        return;
    }
    const QDir savedDir(saved);
    QDirIterator it(saved, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QString relative = savedDir.relativeFilePath(file);
        relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
        const QString target = platform::fixed::examineeFolder() + QLatin1Char('\\') + relative;
        if (!NameExists(target)) {
            platform::continueOnError([&] {
                platform::paths::ensureDrive(target);
                const QString host = platform::paths::hostPath(target);
                QDir().mkpath(QFileInfo(host).path());
                QFile::copy(file, host);
            });
        }
    }
}

QString hostOf(const QString &windowsPath)
{
    return QDir::toNativeSeparators(platform::paths::hostPath(windowsPath));
}

} // namespace

bool SaveExamState(ExamState &state, QString *problem)
{
    recoverInterruptedSave();
    QString missing;
    if (!NameExists(platform::fixed::examineeFolder()) && SavedExamExists()) {
        // Nothing to save from: the saved exam stays as it is rather than being replaced by an empty one.
        state.StateSaved = true;
        return true;
    }
    // (Plain variables: structured bindings cannot be captured by the lambdas below with every compiler we use.)
    const SavedPaper toSave = stateToSave(state);
    const QString time = toSave.time;
    const qint16 number = toSave.number;
    const QString drawn = drawnText(toSave.drawn);
    // Each step skips its own failure; what could be built is committed. Only when the completion mark cannot be
    // written is nothing committed, since the swap would then not survive a crash.
    bool complete = platform::continueOnError([] { CreateFolder(appPath(kReload + kNew)); });
    if (!complete) {
        missing = QStringLiteral("无法创建保存文件夹");
    }
    if (complete && NameExists(platform::fixed::examineeFolder())) {
        complete = platform::continueOnError([&] {
                       if (!CopyFolderSkippingFailures(platform::fixed::examineeFolder(), appPath(kReload + kNew))) {
                           missing = QStringLiteral("考生文件夹中有文件未能复制");
                           throw platform::Failure(missing);
                       }
                   }) &&
                   complete;
    }
    platform::waitMs(500);
    const auto note = [&](const QString &what) {
        if (missing.isEmpty()) {
            missing = what;
        }
    };
    if (!platform::continueOnError([&] {
            if (!time.isEmpty()) {
                WriteFields(appPath(kTime + kNew), {QVariant(time)});
            } else {
                WriteLines(appPath(kTime + kNew), {}); // no clock: an empty file
            }
        })) {
        complete = false;
        note(QStringLiteral("无法写入剩余时间"));
        removeQuietly(appPath(kTime + kNew)); // a half-written file must not replace the saved one
    }
    if (!platform::continueOnError(
            [&] { WriteFields(appPath(kNumber + kNew), {QVariant(static_cast<int>(number))}); })) {
        complete = false;
        note(QStringLiteral("无法写入试卷套号"));
        removeQuietly(appPath(kNumber + kNew));
    }
    if (!platform::continueOnError([&] {
            if (!drawn.isEmpty()) {
                WriteFields(appPath(kDrawn + kNew), {QVariant(drawn)});
            } else {
                WriteLines(appPath(kDrawn + kNew), {}); // not known: an empty file replaces an older paper's
            }
        })) {
        complete = false;
        note(QStringLiteral("无法写入抽题时间"));
        removeQuietly(appPath(kDrawn + kNew));
    }
    if (platform::continueOnError([] { WriteLines(appPath(kReady), {}); })) {
        if (!commitSave(&missing)) {
            complete = false;
        }
    } else {
        complete = false;
        note(QStringLiteral("无法完成保存（磁盘已满或没有写入权限）"));
        dropIncompleteSave(); // the previous saved state stays as it was
    }
    state.StateSaved = true;
    if (complete) {
        platform::continueOnError([] {
            if (NameExists(appPath(kLive))) {
                DeleteFile(appPath(kLive));
            }
        });
    } else if (problem) {
        *problem = missing.isEmpty() ? QStringLiteral("保存不完整") : missing;
    }
    return complete;
}

RestoreResult RestoreExamState(ExamState &state)
{
    recoverInterruptedSave();
    RestoreResult result;
    const bool folderThere = FolderExists(platform::fixed::examineeFolder());
    result.keptNewerFolder =
        folderThere && !folderIsEmpty(platform::fixed::examineeFolder()) && !SavedCopyHoldsExamineeFolder();
    const std::optional<ExamInProgress> live = folderThere ? ReadExamInProgress() : std::nullopt;
    platform::continueOnError([] {
        if (!NameExists(platform::fixed::examineeFolder())) {
            CreateFolder(platform::fixed::examineeFolder());
        }
    });
    if (!result.keptNewerFolder) {
        platform::continueOnError([] { CopyFolder(appPath(kReload), platform::fixed::examineeFolder()); });
    } else {
        // Newer work is never overwritten: only files missing from the folder come back from the saved copy.
        platform::continueOnError(copyMissingFromSave);
    }
    platform::waitMs(500);
    const QString time = live ? live->time : savedTime();
    startClock(state, time);
    if (live) {
        state.PaperNO = live->number;
    } else if (const std::optional<qint16> number = savedNumber()) {
        state.PaperNO = *number;
    }
    state.PaperDrawn = live ? live->drawn : savedDrawn();
    return result;
}

bool SavedExamExists()
{
    recoverInterruptedSave();
    const std::optional<qint16> number = savedNumber();
    return FolderExists(appPath(kReload)) && number && *number >= 1;
}

bool ExamineeFolderUnsaved()
{
    return FolderExists(platform::fixed::examineeFolder()) && !folderIsEmpty(platform::fixed::examineeFolder()) &&
           !SavedCopyHoldsExamineeFolder();
}

void NoteExamInProgress(const ExamState &state, const QString &timeText)
{
    QString time = timeText;
    if (time.isEmpty() && state.ClockReader) {
        platform::continueOnError([&] { time = state.ClockReader->TimeStr(); });
    }
    if (time.isEmpty() || state.PaperNO < 1) {
        return;
    }
    platform::continueOnError([&] {
        QVariantList fields{QVariant(static_cast<int>(state.PaperNO)), QVariant(time)};
        if (state.PaperDrawn.isValid()) {
            fields << QVariant(drawnText(state.PaperDrawn));
        }
        WriteFields(appPath(kLive + kNew), fields);
        if (!renameHost(appPath(kLive + kNew), appPath(kLive))) {
            QFile::remove(platform::paths::hostPath(appPath(kLive)));
            renameHost(appPath(kLive + kNew), appPath(kLive));
        }
    });
}

std::optional<ExamInProgress> ReadExamInProgress()
{
    std::optional<ExamInProgress> live;
    platform::continueOnError([&] {
        if (!FileExists(appPath(kLive))) {
            return;
        }
        const QStringList lines = ReadLines(appPath(kLive));
        if (lines.size() < 2) {
            return;
        }
        const std::optional<qint16> number = numberField(lines.at(0));
        const auto unquoted = [](QString field) {
            field = field.trimmed();
            if (field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')) && field.size() >= 2) {
                field = field.mid(1, field.size() - 2);
            }
            return field;
        };
        const QString time = unquoted(lines.at(1));
        if (number && *number >= 1 && !time.isEmpty()) {
            live = ExamInProgress{*number, time, drawnFrom(unquoted(lines.value(2)))};
        }
    });
    return live;
}

std::optional<QString> BackUpUnsavedExamineeFolder()
{
    if (!ExamineeFolderUnsaved()) {
        return std::nullopt;
    }
    const QString root = platform::paths::hostPath(appPath(kBackup));
    if (!QDir().mkpath(root)) {
        throw platform::Failure(QStringLiteral("无法创建备份文件夹: ") + platform::paths::shownPath(appPath(kBackup)));
    }
    // Named by the time to the millisecond, so the names sort as the copies were made.
    QString target;
    do {
        target = root + QStringLiteral("/24010001-") +
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss.zzz"));
        if (QFileInfo::exists(target)) {
            QThread::msleep(1);
        }
    } while (QFileInfo::exists(target));
    const QString examinee = platform::paths::hostPath(platform::fixed::examineeFolder());
    if (!QDir().rename(examinee, target)) {
        // Another file system: copied, and the original stays until the new paper replaces it.
        QDir().mkpath(target);
        CopyFolder(platform::fixed::examineeFolder(), target);
    }
    QStringList kept = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    while (kept.size() > keptBackups) {
        QDir(root + QLatin1Char('/') + kept.takeFirst()).removeRecursively();
    }
    return QDir::toNativeSeparators(target);
}

bool SavedCopyHoldsExamineeFolder()
{
    const QString examinee = platform::paths::hostPath(platform::fixed::examineeFolder());
    const QString saved = platform::paths::hostPath(appPath(kReload));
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

LeaveResult LeaveExam(ExamState &state)
{
    LeaveResult r;
    if (state.StateSaved && savedStateIsCurrent(state)) {
        r.saved = true;
    } else {
        r.saved = SaveExamState(state, &r.problem);
    }
    if (!NameExists(platform::fixed::examineeFolder())) {
        r.folderRemoved = true;
        return r;
    }
    if (!r.saved || !SavedCopyHoldsExamineeFolder()) {
        r.saved = false;
        if (r.problem.isEmpty()) {
            r.problem = QStringLiteral("保存的试卷没有包含考生文件夹中的全部文件");
        }
        return r;
    }
    DeleteFolderTree(platform::fixed::examineeFolder());
    r.folderRemoved = !NameExists(platform::fixed::examineeFolder());
    return r;
}

std::optional<QString> LeaveNotice(const LeaveResult &r)
{
    if (r.folderRemoved && r.saved) {
        return std::nullopt;
    }
    const QString folder = platform::fixed::examineeFolder() + QStringLiteral("（") +
                           hostOf(platform::fixed::examineeFolder()) + QStringLiteral("）");
    if (!r.saved && r.folderRemoved) {
        return QStringLiteral("考试没有完整保存：") + r.problem + QStringLiteral("。");
    }
    if (!r.saved) {
        return QStringLiteral("考试没有完整保存：") + r.problem + QStringLiteral("。\n考生文件夹 ") + folder +
               QStringLiteral(" 已保留，其中的文件没有删除，请勿删除它。下次登录时输入关键字 ") + resumeKeyword() +
               QStringLiteral(" 即可继续。");
    }
    return QStringLiteral("考试已保存，但考生文件夹 ") + folder +
           QStringLiteral(" 未能删除，已保留。下次登录时输入关键字 ") + resumeKeyword() + QStringLiteral(" 即可继续。");
}

QString SaveFailedNotice(const QString &problem)
{
    return QStringLiteral("考试没有完整保存：") + problem + QStringLiteral("。\n考生文件夹 ") +
           platform::fixed::examineeFolder() + QStringLiteral("（") + hostOf(platform::fixed::examineeFolder()) +
           QStringLiteral("）中的文件没有删除，请勿删除它。");
}

void DeleteFolderTree(const QString &path)
{
    platform::continueOnError([&] {
        if (NameExists(path)) {
            DeleteFolder(path, true);
        }
    });
    platform::waitMs(300);
    platform::continueOnError([&] {
        if (NameExists(path)) {
            DeleteFolder(path, false);
        }
    });
    platform::waitMs(300);
}

} // namespace zelt::startup
