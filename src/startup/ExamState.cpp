#include "startup/ExamState.h"

#include "platform/AppLayout.h"
#include "platform/Failure.h"

namespace zelt::startup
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
    return inUnpackFolder(ResTempFolder, platform::layout::setIndexName());
}

QString ExamState::MarkerFolder() const
{
    return inUnpackFolder(ResTempFolder, platform::layout::setInfoName());
}

bool ExamState::hasResFolder() const
{
    return !ResFolder.trimmed().isEmpty();
}

void ExamState::requireResFolder(const QString &what) const
{
    if (!hasResFolder()) {
        throw platform::Failure(QStringLiteral("资源文件夹未设置，") + what);
    }
}

} // namespace zelt::startup
