#pragma once

#include "support/server_script.h"

#include <QEventLoop>
#include <QList>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

namespace ostrel::testing {

// A TLS server on 127.0.0.1 with the test CA's certificates
// (testCertificateDirectory). It either proves what a client did, completing
// the handshake with one of the run's certificates ("untrusted",
// "elsewhere") and counting every byte the client sends afterwards, or plays
// a script of a mail server's conversation. In stalling mode it accepts the
// TCP connection and never answers, so the handshake cannot finish.
class LoopbackTlsServer : public QTcpServer {
public:
    static LoopbackTlsServer* serving(const QString& certificateName, QObject* parent);
    static LoopbackTlsServer* stalling(QObject* parent);
    // Trusted (the run's server certificate): greets, accepts any LOGIN and
    // then drops the connection, as a server going away mid-session does.
    static LoopbackTlsServer* hangingUpAfterLogin(QObject* parent);
    // Trusted: the n-th connection plays the n-th script; a connection
    // beyond them fails.
    static LoopbackTlsServer* scripted(QList<ServerScript> conversations, QObject* parent);

    quint16 port() const { return serverPort(); }
    // Runs the event loop until every client that connected has gone, so
    // that all it sent has been seen. False when that takes over a minute.
    bool waitUntilClientsLeave();
    int connections() const { return m_connections; }
    int handshakes() const { return m_handshakes; }
    qint64 bytesAfterHandshake() const { return m_bytesAfterHandshake; }
    // Once the clients left: what went against the scripts, one line each;
    // empty when every script was played to its end and nothing else arrived.
    QStringList scriptFailures() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    explicit LoopbackTlsServer(QString certificateName, QObject* parent);

    void answer(QSslSocket* socket);
    void play(QSslSocket* socket, int conversation);

    QString m_certificateName;
    bool m_hangUpAfterLogin = false;
    QList<ServerScript> m_conversations;
    QStringList m_scriptFailures;
    int m_connections = 0;
    int m_departures = 0;
    QEventLoop* m_waiting = nullptr;
    int m_handshakes = 0;
    qint64 m_bytesAfterHandshake = 0;
};

} // namespace ostrel::testing
