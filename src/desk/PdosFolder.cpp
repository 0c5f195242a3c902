#include "desk/PdosFolder.h"

#include "desk/ClsPdos.h"
#include "desk/DosFolder.h"
#include "platform/AppLayout.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "startup/FileServices.h"
#include "startup/FixedPaths.h"
#include "startup/Public.h"

namespace zelt
{

namespace
{

const QString kConsx = dosfolder::path(dosfolder::consxName());
const QString kPdummy = dosfolder::path(dosfolder::pdummyName());

void runSetPath(Dialogs &ask)
{
    ClsPdos pdos;
    pdos.SetPath(ask);
}

// Where a preparation takes the auxiliary programs from.
struct ProgramSources {
    QString consx;        ///< CONSX.EXE
    QString pdummy;       ///< PDUMMY.COM for a new folder
    QString pdummyRepair; ///< PDUMMY.COM when only it is missing from an existing folder
};

// Creates C:\vomp with the auxiliary programs and asks for the Turbo C folder when the folder is missing;
// otherwise restores only what is missing from it. Every step runs even when an earlier one failed.
void fillDosFolder(const ProgramSources &from, Dialogs &ask)
{
    if (!FolderExists(fixed::vomp())) {
        continueOnError([] { CreateFolder(fixed::vomp()); });
        platform::waitMs(1000);
        continueOnError([&] { CopyFile(from.consx, kConsx); });
        continueOnError([&] { CopyFile(from.pdummy, kPdummy); });
        runSetPath(ask);
        return;
    }
    if (!FileExists(ClsPdos::batchPath())) {
        runSetPath(ask);
    }
    if (!FileExists(kConsx)) {
        continueOnError([&] { CopyFile(from.consx, kConsx); });
    }
    if (!FileExists(kPdummy)) {
        continueOnError([&] { CopyFile(from.pdummyRepair, kPdummy); });
    }
}

} // namespace

void prepareDosFolderAtLogin(Dialogs &ask)
{
    // The installation's Resource\pdos folder, with a repair copy of PDUMMY.COM.
    const QString pdos = layout::pdosFolder();
    fillDosFolder({paths::join(pdos, dosfolder::consxName()), paths::join(pdos, dosfolder::pdummyName()),
                   paths::join(pdos, dosfolder::pdummyRepairName())},
                  ask);
}

void prepareDosFolderFromMenu(Dialogs &ask)
{
    // The batch file as it was, in case the exam ends while the new folder is asked for.
    QStringList previousBatch;
    continueOnError([&] {
        if (FileExists(ClsPdos::batchPath())) {
            previousBatch = ReadLines(ClsPdos::batchPath());
        }
    });
    const struct KeepBatchWhenInterrupted {
        const QStringList &lines;
        Dialogs &ask;
        ~KeepBatchWhenInterrupted()
        {
            if (ask.interrupted() && !lines.isEmpty() && !FileExists(ClsPdos::batchPath())) {
                continueOnError([this] {
                    if (!FolderExists(fixed::vomp())) {
                        CreateFolder(fixed::vomp());
                    }
                    WriteLines(ClsPdos::batchPath(), lines);
                });
            }
        }
    } keepBatch{previousBatch, ask};
    DeleteFolderTree(fixed::vomp());
    // The application folder itself.
    const QString app = paths::appDir();
    fillDosFolder({paths::join(app, dosfolder::consxName()), paths::join(app, dosfolder::pdummyName()),
                   paths::join(app, dosfolder::pdummyName())},
                  ask);
}

void provideStartProgram()
{
    const QString from = paths::join(layout::pdosFolder(), dosfolder::startName());
    const QString to = dosfolder::path(dosfolder::startName());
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
