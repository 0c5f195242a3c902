#pragma once

#include <QString>

// The two pages of the results window's web pane: the exam web site's news page and the local page.
namespace zelt::online
{

/// Host name of the exam web site, as window captions show it.
QString SiteHost();

/// Address of the exam web site's news page.
QString NewsPageAddress();

/// The local page: resFolder & "\page\zelt.htm".
QString LocalPagePath(const QString &resFolder);

/// The page the web pane shows.
struct WebPage {
    bool online = false; ///< the news page (an address) rather than the local page (a Windows path)
    QString address;     ///< NewsPageAddress() or LocalPagePath()
    QString localPage;   ///< for the news page: the local page shown instead when it cannot be loaded
};

/// The news page when the computer is connected, else the local page, which lies in resFolder.
WebPage ChooseWebPage(const QString &resFolder);

/// What the pane shows instead of a page that cannot be loaded.
QString PageUnavailableNotice();

} // namespace zelt::online
