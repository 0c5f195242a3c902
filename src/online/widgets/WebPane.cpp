/*
 * Shows the local page or the fetched news page in a QTextBrowser. Navigate cancels any pending
 * fetch, then either renders the local file at once or starts a GET whose finished signal runs
 * fetched. Both paths end in showHtml, which sets the base URL that loadResource and openLink
 * resolve against. If the fetch fails, fetched shows the localPage that Navigate kept.
 */
#include "online/widgets/WebPane.h"

#include "platform/Gbk.h"
#include "platform/Paths.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

namespace zelt::online::ui
{

namespace
{

// Time the news page may take before the pane gives up on it.
constexpr int fetchTimeoutMs = 15000;

QString noticeHtml(const QString &notice)
{
    return QStringLiteral("<p style=\"color:#666666\">") + notice.toHtmlEscaped() + QStringLiteral("</p>");
}

QByteArray charsetIn(const QByteArray &text)
{
    // Finds a charset parameter in a Content-Type header or a meta tag; for example, "text/html;
    // charset=GBK" gives "gbk". Latin-1 maps every byte, so any page bytes can be searched.
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_\\-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

} // namespace

QString decodeHtml(const QByteArray &bytes, const QByteArray &contentType)
{
    // The server's header wins; only without it are the first 2048 bytes of the page searched.
    QByteArray charset = charsetIn(contentType);
    if (charset.isEmpty()) {
        charset = charsetIn(bytes.left(2048));
    }
    if (charset == "utf-8" || charset == "utf8") {
        return QString::fromUtf8(bytes);
    }
    if (charset == "gb18030") {
        QStringDecoder decoder("GB18030");
        return decoder.decode(bytes);
    }
    // Any other name, such as gbk or gb2312, and no name at all fall to the GBK decoder.
    return platform::gbk::decode(bytes);
}

WebPane::WebPane(QWidget *parent) : QTextBrowser(parent), m_net(new QNetworkAccessManager(this))
{
    // A link click must not navigate inside the pane; it goes to openLink instead.
    setOpenLinks(false);
    setReadOnly(true);
    connect(this, &QTextBrowser::anchorClicked, this, &WebPane::openLink);
}

WebPane::~WebPane()
{
    if (m_reply) {
        m_reply->abort();
    }
}

void WebPane::Navigate(const online::WebPage &page)
{
    if (m_reply) {
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_localPage = page.localPage;
    if (!page.online) {
        showLocal(page.address, QString());
        return;
    }
    setHtml(noticeHtml(QStringLiteral("正在打开网站消息……")));
    QNetworkRequest request{QUrl(page.address)};
    // A transfer that stalls for 15 s fails, and fetched then shows the local page with the
    // notice.
    request.setTransferTimeout(fetchTimeoutMs);
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &WebPane::fetched);
}

void WebPane::fetched()
{
    QNetworkReply *reply = m_reply;
    // Cleared first, so loading() is false whichever branch follows.
    m_reply = nullptr;
    if (!reply) {
        return;
    }
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP status of 400 or more counts as failure even when the transfer itself worked.
    if (reply->error() != QNetworkReply::NoError || (status.isValid() && status.toInt() >= 400)) {
        showLocal(m_localPage, online::PageUnavailableNotice());
        return;
    }
    const QByteArray body = reply->readAll();
    // The reply's URL becomes the base, so relative links resolve against the site.
    showHtml(decodeHtml(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()), reply->url());
}

void WebPane::showLocal(const QString &windowsPath, const QString &notice)
{
    const QString host = platform::paths::hostPath(windowsPath);
    QFile file(host);
    QString html;
    if (file.open(QIODevice::ReadOnly)) {
        html = decodeHtml(file.readAll());
    }
    // A missing, unreadable or empty file shows the notice alone.
    if (html.isEmpty()) {
        showHtml(noticeHtml(online::PageUnavailableNotice()), QUrl());
        return;
    }
    if (!notice.isEmpty()) {
        // The notice goes at the top of the page's body.
        static const QRegularExpression body(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = body.match(html);
        // Without a body tag, the notice goes at the very start of the text.
        const qsizetype at = m.hasMatch() ? m.capturedEnd() : 0;
        html.insert(at, noticeHtml(notice));
    }
    showHtml(html, QUrl::fromLocalFile(QFileInfo(host).absoluteFilePath()));
}

void WebPane::showHtml(const QString &html, const QUrl &base)
{
    // The base is set before the HTML, so resources resolve against the new page during layout.
    document()->setBaseUrl(base);
    setHtml(html);
    ++m_loads;
    Q_EMIT pageShown();
}

QVariant WebPane::loadResource(int type, const QUrl &name)
{
    const QUrl url = document()->baseUrl().resolved(name);
    // Only local files are loaded; a network resource comes back as an empty value and stays
    // unshown.
    if (!url.isLocalFile()) {
        return QVariant();
    }
    return QTextBrowser::loadResource(type, url);
}

void WebPane::openLink(const QUrl &url)
{
    const QUrl target = document()->baseUrl().resolved(url);
    const QString scheme = target.scheme().toLower();
    // Other schemes, such as file links, are ignored.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(target);
    }
}

review::ui::ResultsWebPane resultsWebPane(const QString &resFolder)
{
    // The first function creates the pane. The second picks the page when it runs, so each
    // navigation tests the connection again; it ignores a widget that is not a WebPane.
    return {[](QWidget *parent) -> QWidget * { return new WebPane(parent); },
            [resFolder](QWidget *pane) {
                if (auto *web = qobject_cast<WebPane *>(pane)) {
                    web->Navigate(online::ChooseWebPage(resFolder));
                }
            }};
}

} // namespace zelt::online::ui
