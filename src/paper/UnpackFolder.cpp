#include "paper/UnpackFolder.h"

#include "platform/AppLayout.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace zelt
{

bool RemoveUnpackedPaper(const ExamState &state)
{
    QStringList folders{layout::unpackFolder()};
    if (state.hasResFolder()) {
        folders.append(state.ResFolder + QLatin1Char('\\') + layout::unpackName());
    }
    bool gone = true;
    for (const QString &folder : folders) {
        const QFileInfo host(paths::hostPath(folder));
        if (host.isSymLink()) {
            QFile::remove(host.filePath()); // the link itself, never what it leads to
        } else if (host.isDir()) {
            continueOnError([&] { DeleteFolder(folder, true); });
        } else if (host.exists()) {
            QFile::remove(host.filePath());
        }
        gone = !QFileInfo::exists(host.filePath()) && !QFileInfo(host.filePath()).isSymLink() && gone;
    }
    return gone;
}

} // namespace zelt
