#include "desk/PdosFolder.h"

#include "desk/ClsPdos.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/FileServices.h"
#include "startup/Globals.h"
#include "startup/Public.h"

namespace zelt
{

namespace
{

const QString kBatchTested = QStringLiteral("C:\\vomp\\PDos.bat");
const QString kConsx = QStringLiteral("C:\\vomp\\CONSX.EXE");
const QString kPdummy = QStringLiteral("C:\\vomp\\PDUMMY.COM");

void runSetPath()
{
    ClsPdos pdos;
    pdos.SetPath();
}

} // namespace

void prepareDosFolderAtLogin()
{
    const QString pdosRes = paths::appDir() + QStringLiteral("\\Resource\\pdos");
    if (!FolderExists(fixed::vomp())) {
        continueOnError([] { CreateFolder(fixed::vomp()); });
        platform::waitMs(1000);
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\CONSX.EXE"), kConsx); });
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\PDUMMY.COM"), kPdummy); });
        runSetPath();
        return;
    }
    if (!FileExists(kBatchTested)) {
        runSetPath();
    }
    if (!FileExists(kConsx)) {
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\CONSX.EXe"), kConsx); });
    }
    if (!FileExists(kPdummy)) {
        continueOnError([&] { CopyFile(pdosRes + QStringLiteral("\\RePDUMMY.COM"), kPdummy); });
    }
}

void prepareDosFolderFromMenu()
{
    const QString app = paths::appDir();
    // The batch file as it was, in case the exam ends while the new folder is asked for.
    QStringList previousBatch;
    continueOnError([&] {
        if (FileExists(ClsPdos::batchPath())) {
            previousBatch = ReadLines(ClsPdos::batchPath());
        }
    });
    const struct KeepBatchWhenInterrupted {
        const QStringList &lines;
        ~KeepBatchWhenInterrupted()
        {
            if (dialogs().interrupted() && !lines.isEmpty() && !FileExists(ClsPdos::batchPath())) {
                continueOnError([this] {
                    if (!FolderExists(fixed::vomp())) {
                        CreateFolder(fixed::vomp());
                    }
                    WriteLines(ClsPdos::batchPath(), lines);
                });
            }
        }
    } keepBatch{previousBatch};
    DeleteFolderTree(QStringLiteral("c:\\vomp"));
    if (!FolderExists(fixed::vomp())) {
        continueOnError([] { CreateFolder(fixed::vomp()); });
        platform::waitMs(1000);
        continueOnError([&] { CopyFile(app + QStringLiteral("\\CONSX.EXe"), kConsx); });
        continueOnError([&] { CopyFile(app + QStringLiteral("\\PDUMMY.COM"), kPdummy); });
        runSetPath();
        return;
    }
    if (!FileExists(kBatchTested)) {
        runSetPath();
    }
    if (!FileExists(kConsx)) {
        continueOnError([&] { CopyFile(app + QStringLiteral("\\CONSX.EXe"), kConsx); });
    }
    if (!FileExists(kPdummy)) {
        continueOnError([&] { CopyFile(app + QStringLiteral("\\PDUMMY.COM"), kPdummy); });
    }
}

void provideStartProgram()
{
    const QString from = paths::appDir() + QStringLiteral("\\Resource\\pdos\\START.COM");
    const QString to = fixed::vomp() + QStringLiteral("\\START.COM");
    continueOnError([&] {
        if (!FileExists(from) || !FolderExists(fixed::vomp())) {
            return;
        }
        if (!FileExists(to) || ReadBytes(to) != ReadBytes(from)) {
            CopyFile(from, to);
        }
    });
}

} // namespace zelt
