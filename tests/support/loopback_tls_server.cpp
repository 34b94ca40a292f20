#include "support/loopback_tls_server.h"

#include "support/script_player.h"
#include "support/test_certificates.h"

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

LoopbackTlsServer* LoopbackTlsServer::scripted(QList<ServerScript> conversations, QObject* parent)
{
    auto* server = serving(QStringLiteral("server"), parent);
    server->m_conversations = std::move(conversations);
    return server;
}

LoopbackTlsServer::LoopbackTlsServer(QString certificateName, QObject* parent)
    : QTcpServer(parent)
    , m_certificateName(std::move(certificateName))
{
}

void LoopbackTlsServer::incomingConnection(qintptr descriptor)
{
    const int conversation = m_connections++;
    if (m_certificateName.isEmpty()) {
        auto* silent = new QTcpSocket(this);
        silent->setSocketDescriptor(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    const auto base = testCertificateDirectory() + u'/' + m_certificateName;
    socket->setLocalCertificate(base + QStringLiteral(".crt"));
    socket->setPrivateKey(base + QStringLiteral(".key"));
    connect(socket, &QSslSocket::encrypted, this, [this, socket, conversation] {
        ++m_handshakes;
        if (!m_conversations.isEmpty()) {
            play(socket, conversation);
        } else if (m_hangUpAfterLogin) {
            socket->write("* OK ready\r\n");
        }
    });
    if (m_conversations.isEmpty()) {
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { answer(socket); });
    }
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

void LoopbackTlsServer::play(QSslSocket* socket, int conversation)
{
    if (conversation >= m_conversations.size()) {
        m_scriptFailures.append(QStringLiteral("connection %1 was not in the script").arg(conversation + 1));
        socket->abort();
        return;
    }
    auto* player = new ScriptPlayer(socket, m_conversations.at(conversation), [this, conversation](const QString& why) {
        m_scriptFailures.append(QStringLiteral("connection %1: %2").arg(conversation + 1).arg(why));
    });
    player->start();
}

QStringList LoopbackTlsServer::scriptFailures() const
{
    auto failures = m_scriptFailures;
    if (m_handshakes < m_conversations.size()) {
        failures.append(QStringLiteral("%1 of %2 scripted connections were made")
                            .arg(m_handshakes)
                            .arg(m_conversations.size()));
    }
    return failures;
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
