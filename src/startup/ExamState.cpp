#include "startup/ExamState.h"

#include "platform/AppLayout.h"

namespace zelt
{

namespace
{

// A name below the unpack folder, with the folder's own separator ("\" for a Windows path, "/" for a host path).
QString inUnpackFolder(const QString &folder, QString relative)
{
    if (folder.endsWith(QLatin1Char('/'))) {
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    return folder + relative;
}

} // namespace

QString ExamState::DownloadIni() const
{
    return inUnpackFolder(ResTempFolder, layout::setIndexName());
}

QString ExamState::MarkerFolder() const
{
    return inUnpackFolder(ResTempFolder, layout::setInfoName());
}

} // namespace zelt
