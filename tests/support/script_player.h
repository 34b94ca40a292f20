#pragma once

#include "support/server_script.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QSslSocket;

namespace ostrel::testing {

// Plays one ServerScript on an accepted TLS connection it is handed once the
// handshake is done. The first byte the client sends that the script does
// not expect, and a client that leaves before the script's end, fail the
// conversation: the connection is dropped at once and `onFailure` hears why.
class ScriptPlayer : public QObject {
public:
    ScriptPlayer(QSslSocket* socket, const ServerScript& script, std::function<void(QString)> onFailure);

    void start();

private:
    void advance();
    // Consumes the client's next line into `line`; false until a whole one arrived.
    bool takeLine(QByteArray& line);
    bool takeMessageData();
    void trickleNextByte();
    void clientLeft();
    void fail(const QString& why);

    QSslSocket* m_socket;
    QList<ServerScript::Step> m_steps;
    std::function<void(QString)> m_onFailure;
    qsizetype m_next = 0;
    QByteArray m_received;
    QTimer m_trickle;
    qsizetype m_trickled = 0;
    bool m_failed = false;
    bool m_gone = false;
};

} // namespace ostrel::testing
