#include "online/WebPages.h"

#include "desk/Site.h"
#include "online/ModIsConnect.h"
#include "platform/AppLayout.h"
#include "platform/Paths.h"
#include "startup/Globals.h"

namespace zelt::online
{

QString SiteHost()
{
    return site::host();
}

QString NewsPageAddress()
{
    return QStringLiteral("https://") + SiteHost() + QStringLiteral("/news/");
}

QString LocalPagePath()
{
    return G().ResFolder + QLatin1Char('\\') + layout::localPageName();
}

WebPage ChooseWebPage()
{
    if (ModIsConnect::IsConnected()) {
        return {true, NewsPageAddress()};
    }
    return {false, LocalPagePath()};
}

QString PageUnavailableNotice()
{
    return QStringLiteral("网页暂时无法显示。");
}

} // namespace zelt::online
