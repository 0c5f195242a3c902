/*
 * Downloads from m_address into a local file and asks the same address for a yes/no answer. Both
 * requests wait in a local event loop, and finish() keeps any failure in m_error, m_errCode and
 * m_errText. DownFile uses m_inet1 with the settable timeout; UserPass uses m_inet2 with a fixed
 * timeout and throws on failure. setDwPath creates the target folder chain and keeps the path only
 * when its folder exists. The timeout is saved in a property map only when it differs from the
 * default.
 */
#include "online/CtlDw.h"

#include "platform/Failure.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "startup/FileServices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <exception>

namespace zelt::online
{

namespace
{

// Timeout of the yes/no check, which keeps its own default.
constexpr int checkTimeoutMs = CtlDw::defaultTimeOut * 1000;

// Creates every missing folder along folder (which ends with a separator), from the root on; failures are
// ignored, since most folders along the chain exist already.
void MakeFolderPath(const QString &folder)
{
    // Just after a drive prefix such as "C:\".
    for (qsizetype pos = 3; pos < folder.size(); ++pos) {
        // Each separator ends a folder prefix; for "C:\a\b\" this checks "C:\a" and then "C:\a\b".
        const QChar c = folder[pos];
        if (c != QLatin1Char('\\') && c != QLatin1Char('/')) {
            continue;
        }
        try {
            const QString part = folder.left(pos);
            if (!startup::FolderExists(part)) {
                startup::CreateFolder(part);
            }
        } catch (const std::exception &) {
        }
    }
}

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces are removed: " true " becomes "true", but a trailing tab or line break stays.
    while (begin < end && text[begin] == QLatin1Char(' ')) {
        ++begin;
    }
    while (end > begin && text[end - 1] == QLatin1Char(' ')) {
        --end;
    }
    return text.mid(begin, end - begin);
}

} // namespace

CtlDw::CtlDw(QObject *parent) : QObject(parent)
{
    setDwTimeOut(defaultTimeOut);
}

void CtlDw::setDwPath(const QString &path)
{
    // The cut is at the last separator of either kind, and the folder keeps it: "D:\x\f.zip" gives
    // "D:\x\". A path with no separator has no folder and is cleared.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString folder = cut < 0 ? QString() : path.left(cut + 1);
    try {
        if (!folder.isEmpty() && !startup::FolderExists(folder)) {
            MakeFolderPath(folder);
        }
        // When the folder is still missing the path is cleared, and writeDownload() then writes
        // nothing.
        m_path = !folder.isEmpty() && startup::FolderExists(folder) ? path : QString();
    } catch (const std::exception &) {
        m_path.clear();
    }
}

void CtlDw::setDwTimeOut(qint32 seconds)
{
    // Negative seconds become 0.
    m_timeOut = qMax(seconds, 0);
}

QNetworkReply *CtlDw::startRequest(QNetworkAccessManager &channel, int timeoutMs)
{
    // Both the download and the check are GETs to m_address.
    QNetworkRequest request{QUrl(m_address)};
    request.setTransferTimeout(timeoutMs);
    return channel.get(request);
}

bool CtlDw::finish(QNetworkReply *reply)
{
    if (!reply->isFinished()) {
        // Other windows stay responsive while the request runs.
        QEventLoop wait;
        connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Success means no network error and either no HTTP status or one below 400. On failure the
    // HTTP code and reason phrase are kept when there is a status, otherwise the network error
    // code and text. m_error is only ever set here.
    if (reply->error() == QNetworkReply::NoError && (!status.isValid() || status.toInt() < 400)) {
        return true;
    }
    m_error = true;
    if (status.isValid()) {
        m_errCode = status.toInt();
        m_errText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    } else {
        m_errCode = static_cast<qint32>(reply->error());
        m_errText = reply->errorString();
    }
    return false;
}

void CtlDw::writeDownload(QNetworkReply *reply)
{
    if (m_path.isEmpty()) {
        return;
    }
    QFile file(platform::paths::hostPath(m_path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    for (;;) {
        // Copies the reply in chunkSize pieces until a read comes back empty, processing events
        // between writes.
        const QByteArray chunk = reply->read(chunkSize);
        if (chunk.isEmpty()) {
            break;
        }
        file.write(chunk);
        QCoreApplication::processEvents();
    }
    file.close();
}

void CtlDw::DownFile()
{
    // Each download starts with m_error cleared; m_timeOut is in seconds, hence × 1000.
    m_error = false;
    QNetworkReply *reply = startRequest(m_inet1, m_timeOut * 1000);
    if (finish(reply)) {
        writeDownload(reply);
    }
    reply->deleteLater();
}

void CtlDw::UserPass()
{
    // Reset first so a failed check leaves it false. The body is read before the reply is
    // released. The failure carries the reason text or, when that is empty, the code.
    m_userPass = false;
    QNetworkReply *reply = startRequest(m_inet2, checkTimeoutMs);
    const bool ok = finish(reply);
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    if (!ok) {
        throw platform::Failure(m_errText.isEmpty() ? QString::number(m_errCode) : m_errText);
    }
    // The GBK-decoded body, trimmed of spaces, must equal "true" exactly, including case.
    m_userPass = trimSpaces(platform::gbk::decode(body)) == QLatin1String("true");
}

void CtlDw::ReadProperties(const QVariantMap &saved)
{
    // A missing key gives the default timeout.
    setDwTimeOut(saved.value(QStringLiteral("DwTimeOut"), defaultTimeOut).toInt());
}

void CtlDw::WriteProperties(QVariantMap &saved) const
{
    // The default is removed rather than stored, so only a changed timeout is written.
    if (m_timeOut != defaultTimeOut) {
        saved.insert(QStringLiteral("DwTimeOut"), m_timeOut);
    } else {
        saved.remove(QStringLiteral("DwTimeOut"));
    }
}

} // namespace zelt::online
