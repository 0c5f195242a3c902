#pragma once

#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

/// A small HTTP/1.1 server on 127.0.0.1 for tests: answers each GET from a table of paths, 404 for a path that is
/// not in it, and never answers "/silent". Runs in the test's own event loop.
class HttpServer : public QObject
{
  public:
    struct Response {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
    };

    HttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        m_listening = m_server.listen(QHostAddress::LocalHost);
    }

    bool listening() const { return m_listening; }
    /// The address of path on this server.
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void set(const QByteArray &path, const Response &r) { m_table.insert(path, r); }
    /// How many requests arrived.
    int requests() const { return m_requests; }

  private:
    void accept()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection()) {
            s->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                buffer->append(s->readAll());
                if (!buffer->contains("\r\n\r\n")) {
                    return;
                }
                const QByteArray path = buffer->split(' ').value(1);
                buffer->clear();
                ++m_requests;
                if (path == "/silent") {
                    return;
                }
                const Response r = m_table.value(path, Response{404, "Not Found", "<html>missing</html>", "text/html"});
                s->write("HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\nContent-Type: " +
                         r.contentType + "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                         "\r\nConnection: close\r\n\r\n" + r.body);
                s->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    bool m_listening = false;
    QMap<QByteArray, Response> m_table;
    int m_requests = 0;
};
