#include "features/accounts/data/loopback_redirect_listener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace ostrel {

namespace {

// A request line and headers longer than this are no redirect.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;

QByteArray page(const std::optional<QString>& failure)
{
    const QString title = failure ? QStringLiteral("Sign-in failed") : QStringLiteral("Signed in");
    const QString text = failure ? QStringLiteral("Ostrel could not sign you in: %1").arg(failure->toHtmlEscaped())
                                 : QStringLiteral("Sign-in finished. Ostrel is now syncing your mail.");
    const QString html = QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>%1 · Ostrel</title></head>"
        "<body style=\"font-family: sans-serif; max-width: 32em; margin: 4em auto; line-height: 1.5\">"
        "<h1 style=\"font-weight: 600\">%1</h1><p>%2</p><p>You can close this page and return to Ostrel.</p>"
        "</body></html>")
                             .arg(title, text);
    const QByteArray body = html.toUtf8();
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                             "Connection: close\r\nContent-Length: ")
        + QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
}

} // namespace

LoopbackRedirectListener::LoopbackRedirectListener(std::chrono::milliseconds timeLimit, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(timeLimit);
    connect(&m_timeLimit, &QTimer::timeout, this,
            [this] { end({std::nullopt, QStringLiteral("Sign-in took too long. Try again.")}); });
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackRedirectListener::accept);
}

LoopbackRedirectListener::~LoopbackRedirectListener() = default;

bool LoopbackRedirectListener::listen()
{
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        return false;
    }
    m_timeLimit.start();
    return true;
}

QString LoopbackRedirectListener::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server->serverPort());
}

bool LoopbackRedirectListener::isListening() const
{
    return m_server->isListening();
}

void LoopbackRedirectListener::cancel()
{
    end({std::nullopt, QStringLiteral("Sign-in was cancelled.")});
}

void LoopbackRedirectListener::accept()
{
    QTcpSocket* socket = m_server->nextPendingConnection();
    if (m_client || m_outcome) {
        // Only the first request counts.
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_server->close();
    m_client = socket;
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &LoopbackRedirectListener::readRequest);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void LoopbackRedirectListener::readRequest()
{
    m_request += m_client->readAll();
    if (m_request.size() > kMaxRequestBytes) {
        m_client->abort();
        end({std::nullopt, QStringLiteral("The browser sent a malformed redirect.")});
        return;
    }
    const qsizetype lineEnd = m_request.indexOf("\r\n");
    if (lineEnd < 0 || !m_request.contains("\r\n\r\n")) {
        return;
    }
    // "GET /?code=…&state=… HTTP/1.1"
    const QList<QByteArray> parts = m_request.left(lineEnd).split(' ');
    if (parts.size() != 3 || parts.at(0) != "GET") {
        answer(QStringLiteral("The browser sent a malformed redirect."));
        end({std::nullopt, QStringLiteral("The browser sent a malformed redirect.")});
        return;
    }
    const QUrl target(QString::fromLatin1(parts.at(1)));
    end({QUrlQuery(target.query(QUrl::FullyEncoded)), QString()});
}

void LoopbackRedirectListener::answer(const std::optional<QString>& failure)
{
    if (!m_client) {
        return;
    }
    // The connection outlives the listener until the page is sent: it
    // deletes itself once closed.
    m_client->setParent(nullptr);
    m_client->write(page(failure));
    m_client->disconnectFromHost();
    m_client = nullptr;
}

void LoopbackRedirectListener::end(RedirectOutcome outcome)
{
    if (m_outcome) {
        return;
    }
    m_timeLimit.stop();
    m_server->close();
    if (!outcome.query) {
        answer(outcome.failure);
    }
    m_outcome = outcome;
    Q_EMIT ended(outcome);
}

} // namespace ostrel
