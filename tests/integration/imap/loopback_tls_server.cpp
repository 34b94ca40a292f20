#include "loopback_tls_server.h"

#include "mail_servers.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace ostrel::testing {

LoopbackTlsServer* LoopbackTlsServer::serving(const QString& certificateName, QObject* parent)
{
    auto* server = new LoopbackTlsServer(certificateName, parent);
    server->listen(QHostAddress::LocalHost, 0);
    return server;
}

LoopbackTlsServer* LoopbackTlsServer::stalling(QObject* parent)
{
    return serving(QString(), parent);
}

LoopbackTlsServer::LoopbackTlsServer(QString certificateName, QObject* parent)
    : QTcpServer(parent)
    , m_certificateName(std::move(certificateName))
{
}

void LoopbackTlsServer::incomingConnection(qintptr descriptor)
{
    ++m_connections;
    if (m_certificateName.isEmpty()) {
        auto* silent = new QTcpSocket(this);
        silent->setSocketDescriptor(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    const auto base = mailEnv("OSTREL_TEST_CERTS") + u'/' + m_certificateName;
    socket->setLocalCertificate(base + QStringLiteral(".crt"));
    socket->setPrivateKey(base + QStringLiteral(".key"));
    connect(socket, &QSslSocket::encrypted, this, [this] { ++m_handshakes; });
    connect(socket, &QSslSocket::readyRead, this,
            [this, socket] { m_bytesAfterHandshake += socket->readAll().size(); });
    socket->startServerEncryption();
}

} // namespace ostrel::testing
