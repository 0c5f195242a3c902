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

namespace zelt::desk
{

namespace
{

const QString kConsx = dosfolder::path(dosfolder::consxName());
const QString kPdummy = dosfolder::path(dosfolder::pdummyName());

void runSetPath(platform::Dialogs &ask)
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
void fillDosFolder(const ProgramSources &from, platform::Dialogs &ask)
{
    if (!startup::FolderExists(platform::fixed::vomp())) {
        platform::continueOnError([] { startup::CreateFolder(platform::fixed::vomp()); });
        platform::waitMs(1000);
        platform::continueOnError([&] { startup::CopyFile(from.consx, kConsx); });
        platform::continueOnError([&] { startup::CopyFile(from.pdummy, kPdummy); });
        runSetPath(ask);
        return;
    }
    if (!startup::FileExists(ClsPdos::batchPath())) {
        runSetPath(ask);
    }
    if (!startup::FileExists(kConsx)) {
        platform::continueOnError([&] { startup::CopyFile(from.consx, kConsx); });
    }
    if (!startup::FileExists(kPdummy)) {
        platform::continueOnError([&] { startup::CopyFile(from.pdummyRepair, kPdummy); });
    }
}

} // namespace

void prepareDosFolderAtLogin(platform::Dialogs &ask)
{
    // The installation's Resource\pdos folder, with a repair copy of PDUMMY.COM.
    const QString pdos = platform::layout::pdosFolder();
    fillDosFolder({platform::paths::join(pdos, dosfolder::consxName()),
                   platform::paths::join(pdos, dosfolder::pdummyName()),
                   platform::paths::join(pdos, dosfolder::pdummyRepairName())},
                  ask);
}

void prepareDosFolderFromMenu(platform::Dialogs &ask)
{
    // The batch file as it was, in case the exam ends while the new folder is asked for.
    QStringList previousBatch;
    platform::continueOnError([&] {
        if (startup::FileExists(ClsPdos::batchPath())) {
            previousBatch = startup::ReadLines(ClsPdos::batchPath());
        }
    });
    const struct KeepBatchWhenInterrupted {
        const QStringList &lines;
        platform::Dialogs &ask;
        ~KeepBatchWhenInterrupted()
        {
            if (ask.interrupted() && !lines.isEmpty() && !startup::FileExists(ClsPdos::batchPath())) {
                platform::continueOnError([this] {
                    if (!startup::FolderExists(platform::fixed::vomp())) {
                        startup::CreateFolder(platform::fixed::vomp());
                    }
                    startup::WriteLines(ClsPdos::batchPath(), lines);
                });
            }
        }
    } keepBatch{previousBatch, ask};
    startup::DeleteFolderTree(platform::fixed::vomp());
    // The application folder itself.
    const QString app = platform::paths::appDir();
    fillDosFolder({platform::paths::join(app, dosfolder::consxName()),
                   platform::paths::join(app, dosfolder::pdummyName()),
                   platform::paths::join(app, dosfolder::pdummyName())},
                  ask);
}

void provideStartProgram()
{
    const QString from = platform::paths::join(platform::layout::pdosFolder(), dosfolder::startName());
    const QString to = dosfolder::path(dosfolder::startName());
    platform::continueOnError([&] {
        if (!startup::FileExists(from) || !startup::FolderExists(platform::fixed::vomp())) {
            return;
        }
        if (!startup::FileExists(to) || startup::ReadBytes(to) != startup::ReadBytes(from)) {
            startup::CopyFile(from, to);
        }
    });
}

} // namespace zelt::desk
