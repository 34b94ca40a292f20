#pragma once

#include <QEventLoop>
#include <QTcpServer>

class QSslSocket;

namespace ostrel::testing {

// A TLS server on 127.0.0.1 that proves what a client did: it completes the
// handshake with one of the run's certificates ("untrusted", "elsewhere") and
// counts every byte the client sends afterwards. In stalling mode it accepts
// the TCP connection and never answers, so the handshake cannot finish.
class LoopbackTlsServer : public QTcpServer {
public:
    static LoopbackTlsServer* serving(const QString& certificateName, QObject* parent);
    static LoopbackTlsServer* stalling(QObject* parent);
    // Trusted (the run's server certificate): greets, accepts any LOGIN and
    // then drops the connection, as a server going away mid-session does.
    static LoopbackTlsServer* hangingUpAfterLogin(QObject* parent);

    quint16 port() const { return serverPort(); }
    // Runs the event loop until every client that connected has gone, so
    // that all it sent has been seen. False when that takes over a minute.
    bool waitUntilClientsLeave();
    int connections() const { return m_connections; }
    int handshakes() const { return m_handshakes; }
    qint64 bytesAfterHandshake() const { return m_bytesAfterHandshake; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    explicit LoopbackTlsServer(QString certificateName, QObject* parent);

    void answer(QSslSocket* socket);

    QString m_certificateName;
    bool m_hangUpAfterLogin = false;
    int m_connections = 0;
    int m_departures = 0;
    QEventLoop* m_waiting = nullptr;
    int m_handshakes = 0;
    qint64 m_bytesAfterHandshake = 0;
};

} // namespace ostrel::testing
