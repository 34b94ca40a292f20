#include "loopback_tls_server.h"

#include "mail_servers.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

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

LoopbackTlsServer* LoopbackTlsServer::hangingUpAfterLogin(QObject* parent)
{
    auto* server = serving(QStringLiteral("server"), parent);
    server->m_hangUpAfterLogin = true;
    return server;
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
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        ++m_handshakes;
        if (m_hangUpAfterLogin) {
            socket->write("* OK ready\r\n");
        }
    });
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { answer(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this] {
        ++m_departures;
        if (m_waiting != nullptr) {
            m_waiting->quit();
        }
    });
    socket->startServerEncryption();
}

bool LoopbackTlsServer::waitUntilClientsLeave()
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(std::chrono::minutes(1));
    m_waiting = &loop;
    while (m_departures < m_connections && guard.isActive()) {
        loop.exec();
    }
    m_waiting = nullptr;
    return m_departures >= m_connections;
}

void LoopbackTlsServer::answer(QSslSocket* socket)
{
    while (m_hangUpAfterLogin && socket->canReadLine()) {
        const auto line = socket->readLine();
        m_bytesAfterHandshake += line.size();
        if (line.contains(" LOGIN ")) {
            socket->write(line.left(line.indexOf(' ')) + " OK logged in\r\n");
            socket->flush();
            // Gone without a word: the next write from the client meets a reset.
            socket->abort();
            return;
        }
    }
    if (!m_hangUpAfterLogin) {
        m_bytesAfterHandshake += socket->readAll().size();
    }
}

} // namespace ostrel::testing
