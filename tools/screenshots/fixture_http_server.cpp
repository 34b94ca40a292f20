#include "fixture_http_server.h"

#include <QTcpSocket>

namespace ostrel {

FixtureHttpServer::FixtureHttpServer()
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (auto* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void FixtureHttpServer::answer(const QByteArray& methodAndPath, const QByteArray& json)
{
    m_answers.insert(methodAndPath, json);
}

QUrl FixtureHttpServer::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort()));
}

void FixtureHttpServer::serve(QTcpSocket* socket)
{
    // Fixture requests carry no body: the head is the whole request.
    if (!socket->canReadLine()) {
        return;
    }
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    socket->readAll();
    const QByteArray key = requestLine.value(0) + ' ' + requestLine.value(1);
    const auto found = m_answers.constFind(key);
    const QByteArray status = found == m_answers.constEnd() ? "404 Not Found" : "200 OK";
    const QByteArray body = found == m_answers.constEnd() ? QByteArray("{}") : *found;
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

} // namespace ostrel
