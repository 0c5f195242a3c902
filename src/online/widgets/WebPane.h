#pragma once

#include "online/WebPages.h"
#include "review/widgets/ResultsWebPane.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTextBrowser>

class QNetworkAccessManager;

namespace zelt::online::ui
{

/// The web pane of the results window: shows the exam web site's news page (fetched over HTTP/HTTPS) or the
/// local page. Only the page itself is shown: pictures and other resources from the network are not loaded.
/// A page that cannot be loaded shows a short notice (and, for the news page, the local page below it).
/// Links to web sites open in the desktop's browser.
class WebPane : public QTextBrowser
{
    Q_OBJECT

  public:
    explicit WebPane(QWidget *parent = nullptr);
    ~WebPane() override;

    /// Shows page: the local page at once, the news page when it has arrived.
    void Navigate(const online::WebPage &page);

    /// How many pages were loaded into the pane so far (a load finished, whether it worked or not).
    int loads() const { return m_loads; }
    /// True while the news page is being fetched.
    bool loading() const { return m_reply != nullptr; }

    QVariant loadResource(int type, const QUrl &name) override;

  Q_SIGNALS:
    /// A page (or the notice for one) is shown.
    void pageShown();

  private:
    void showLocal(const QString &windowsPath, const QString &notice);
    void showHtml(const QString &html, const QUrl &base);
    void fetched();
    void openLink(const QUrl &url);

    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    int m_loads = 0;
    QString m_localPage; ///< the local page of the news page being fetched
};

/// The results window's web pane: a WebPane (objectName "WebBrowser1") that shows the page ChooseWebPage() picks
/// with the local page in resFolder.
review::ui::ResultsWebPane resultsWebPane(const QString &resFolder);

/// Decodes an HTML page: the charset named by the server or by the page itself (GBK and its relatives, UTF-8),
/// else GBK, the code page of the program's files.
QString decodeHtml(const QByteArray &bytes, const QByteArray &contentType = {});

} // namespace zelt::online::ui
