#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

namespace ostrel {

// A loopback HTTP server on the app's own event loop that answers fixed
// paths with fixed JSON (any other path: 404), so fixtures can show screens
// that talk to the platform service or a model server.
class FixtureHttpServer : public QTcpServer {
public:
    FixtureHttpServer();

    // Answers "METHOD /path" with 200 and `json`.
    void answer(const QByteArray& methodAndPath, const QByteArray& json);
    QUrl origin() const;

private:
    void serve(QTcpSocket* socket);

    QHash<QByteArray, QByteArray> m_answers;
};

} // namespace ostrel
