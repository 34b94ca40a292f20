#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace ostrel {

// How the wait for the browser's redirect ended: the query of the one
// request it received, or why there was none.
struct RedirectOutcome {
    std::optional<QUrlQuery> query;
    QString failure;
};

// A one-shot HTTP listener on 127.0.0.1 at a random port for the OAuth
// redirect of a native app (RFC 8252). It takes the first request only and
// stops listening at once, so a second request finds nobody; its answer (the
// page the browser shows) waits until answer() says how sign-in ended. It
// gives up after its time limit or on cancel().
class LoopbackRedirectListener : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kDefaultTimeLimit{5};

    explicit LoopbackRedirectListener(std::chrono::milliseconds timeLimit = kDefaultTimeLimit, QObject* parent = nullptr);
    ~LoopbackRedirectListener() override;

    // Starts listening; false when no port could be opened.
    bool listen();
    // "http://127.0.0.1:<port>/".
    QString redirectUri() const;
    bool isListening() const;
    // How the wait ended; none while it goes on.
    const std::optional<RedirectOutcome>& outcome() const { return m_outcome; }

    // Ends the wait with "Sign-in was cancelled.".
    void cancel();
    // Sends the page for the request received: sign-in finished, or failed
    // with `failure`. The connection closes after it.
    void answer(const std::optional<QString>& failure);

Q_SIGNALS:
    // Emitted once.
    void ended(const RedirectOutcome& outcome);

private:
    void accept();
    void readRequest();
    void end(RedirectOutcome outcome);

    QTcpServer* m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_request;
    QTimer m_timeLimit;
    std::optional<RedirectOutcome> m_outcome;
};

} // namespace ostrel
