/*
 * Deletes each unpack-folder candidate by its host path and reports whether any of them is still
 * there. A symbolic link, a folder and a plain file are each removed their own way.
 */
#include "paper/UnpackFolder.h"

#include "platform/AppLayout.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "startup/ExamState.h"
#include "startup/FileServices.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace zelt::paper
{

bool RemoveUnpackedPaper(const startup::ExamState &state)
{
    QStringList folders{platform::layout::unpackFolder()};
    if (state.hasResFolder()) {
        // When both paths name the same place, the second pass finds nothing there and leaves the
        // result true.
        folders.append(state.ResFolder + QLatin1Char('\\') + platform::layout::unpackName());
    }
    bool gone = true;
    for (const QString &folder : folders) {
        const QFileInfo host(platform::paths::hostPath(folder));
        if (host.isSymLink()) {
            QFile::remove(host.filePath()); // the link itself, never what it leads to
        } else if (host.isDir()) {
            // continueOnError keeps a failing delete from ending the loop; the check below then
            // records what was left.
            platform::continueOnError([&] { startup::DeleteFolder(folder, true); });
        } else if (host.exists()) {
            QFile::remove(host.filePath());
        }
        // Checks again after removal: a dangling link makes exists() false, so isSymLink also
        // counts it as left. One survivor makes the whole result false.
        gone = !QFileInfo::exists(host.filePath()) && !QFileInfo(host.filePath()).isSymLink() && gone;
    }
    return gone;
}

} // namespace zelt::paper
