#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The download component: fetches an address into a file, or asks an address whether it answers "true".
// Failures are reported through its properties, never by a message.
namespace zelt::online
{

class CtlDw : public QObject
{
    Q_OBJECT

  public:
    /// Size of the pieces in which a download is written.
    static constexpr qsizetype chunkSize = 1024;
    /// Request timeout of a new component, in seconds.
    static constexpr qint32 defaultTimeOut = 60;

    explicit CtlDw(QObject *parent = nullptr);

    /// The address to fetch.
    void setDwAddress(const QString &address) { m_address = address; }
    /// The file to write (a Windows path). Every missing folder of its folder chain is created first; when the
    /// folder still does not exist afterwards, the path is stored empty and a download writes nothing.
    void setDwPath(const QString &path);
    /// A text for a waiting window; only stored.
    void setDwWaitingMsg(const QString &message) { m_waitingMsg = message; }

    bool DwUserPass() const { return m_userPass; }  ///< result of the last UserPass()
    bool DwError() const { return m_error; }        ///< the last request failed
    qint32 DwErrCode() const { return m_errCode; }  ///< HTTP status of the failed request, else the transfer error
    QString DwErrText() const { return m_errText; } ///< status text or transfer error text of the failed request

    /// Timeout of a download in seconds (0: none).
    qint32 DwTimeOut() const { return m_timeOut; }
    void setDwTimeOut(qint32 seconds);

    /// The stored file path (what setDwPath() kept).
    QString storedPath() const { return m_path; }
    /// The stored waiting message.
    QString waitingMessage() const { return m_waitingMsg; }

    /// Downloads the address into the stored path, written in pieces of chunkSize bytes; an existing file is
    /// replaced. Clears DwError first; a failed request sets DwError, DwErrCode and DwErrText and writes nothing.
    /// Keeps the user interface running while it waits.
    void DownFile();

    /// Fetches the address as text: DwUserPass becomes true exactly when that text, without the spaces around it,
    /// is "true". A failed request sets DwError, DwErrCode and DwErrText and fails with their description.
    void UserPass();

    /// Restores the saved properties of the hosting window ("DwTimeOut", 60 when absent).
    void ReadProperties(const QVariantMap &saved);
    /// Saves the properties into the hosting window's bag ("DwTimeOut" only when it is not 60).
    void WriteProperties(QVariantMap &saved) const;

  private:
    QNetworkReply *startRequest(QNetworkAccessManager &channel, int timeoutMs);
    // Waits for reply to finish; records a failure and returns false, or returns true.
    bool finish(QNetworkReply *reply);
    void writeDownload(QNetworkReply *reply);

    QNetworkAccessManager m_inet1; // downloads
    QNetworkAccessManager m_inet2; // the yes/no check
    QString m_address;
    QString m_path;
    QString m_waitingMsg;
    bool m_userPass = false;
    bool m_error = false;
    qint32 m_errCode = 0;
    QString m_errText;
    qint32 m_timeOut = defaultTimeOut;
};

} // namespace zelt::online
