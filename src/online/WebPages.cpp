/*
 * Builds the two addresses the results web pane can show and picks between them by the connection
 * test, which each call of ChooseWebPage runs anew.
 */
#include "online/WebPages.h"

#include "desk/Site.h"
#include "online/ModIsConnect.h"
#include "platform/AppLayout.h"
#include "platform/Paths.h"

namespace zelt::online
{

QString SiteHost()
{
    return desk::site::host();
}

QString NewsPageAddress()
{
    return QStringLiteral("https://") + SiteHost() + QStringLiteral("/news/");
}

QString LocalPagePath(const QString &resFolder)
{
    return resFolder + QLatin1Char('\\') + platform::layout::localPageName();
}

WebPage ChooseWebPage(const QString &resFolder)
{
    if (ModIsConnect::IsConnected()) {
        return {true, NewsPageAddress(), LocalPagePath(resFolder)};
    }
    // Offline there is nothing to fall back to, so localPage stays empty.
    return {false, LocalPagePath(resFolder), QString()};
}

QString PageUnavailableNotice()
{
    return QStringLiteral("网页暂时无法显示。");
}

} // namespace zelt::online
