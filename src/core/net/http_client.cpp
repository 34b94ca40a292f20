#include "core/net/http_client.h"

#include "core/errors/http_status_exception.h"
#include "core/errors/network_exception.h"
#include "core/net/api_error_message.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <coroutine>

namespace ostrel {
namespace {

// The awaiting coroutine resumes inside the reply's finished() signal, so the
// reply must not be deleted synchronously there. One still running (a stream
// its reader dropped) is aborted first, which closes its connection.
struct AbortAndDeleteLater {
    void operator()(QNetworkReply* reply) const
    {
        if (reply == nullptr) {
            return;
        }
        reply->disconnect();
        // One that failed already (an unsuccessful status) must not be
        // failed twice; deleting it ends it.
        if (reply->isRunning() && reply->error() == QNetworkReply::NoError) {
            reply->abort();
        }
        reply->deleteLater();
    }
};

using ReplyPtr = std::unique_ptr<QNetworkReply, AbortAndDeleteLater>;

// Waits until the reply has bytes to read or has finished.
class MoreBytes {
public:
    explicit MoreBytes(QNetworkReply* reply)
        : m_reply(reply)
    {
    }
    MoreBytes(const MoreBytes&) = delete;
    MoreBytes& operator=(const MoreBytes&) = delete;
    // A generator dropped while it waits here must not be resumed later.
    ~MoreBytes() { disconnectAll(); }

    bool await_ready() const { return m_reply->bytesAvailable() > 0 || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        const auto resume = [this, waiting] {
            disconnectAll();
            waiting.resume();
        };
        m_readyRead = QObject::connect(m_reply, &QNetworkReply::readyRead, resume);
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, resume);
    }
    void await_resume() const {}

private:
    void disconnectAll()
    {
        QObject::disconnect(m_readyRead);
        QObject::disconnect(m_finished);
    }

    QNetworkReply* m_reply;
    QMetaObject::Connection m_readyRead;
    QMetaObject::Connection m_finished;
};

// A request body that can be read once only: when Qt wants to send the
// request again it cannot rewind it and fails with ContentReSendError.
class OneShotBody final : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - m_read);
        std::copy_n(m_bytes.constData() + m_read, count, data);
        m_read += count;
        return count;
    }
    qint64 writeData(const char* /*data*/, qint64 /*maxSize*/) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// Failures that happen before a single byte of the request can go out.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return true;
    default:
        return false;
    }
}

// Failures that trying again cannot mend: a refused certificate, a request
// the stack cannot make, a redirect it will not follow.
bool isLasting(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return true;
    default:
        return false;
    }
}

} // namespace

// One request on the wire: its reply, whether it was sent, and the
// NetworkException that describes its transport failure.
class HttpClient::Exchange {
public:
    Exchange(QNetworkAccessManager& network, const HttpRequest& request, std::chrono::milliseconds defaultLimit)
        : m_timeLimit(request.timeLimit.value_or(defaultLimit))
        , m_totalTimeLimit(request.totalTimeLimit.value_or(kDefaultTotalTimeLimit))
        , m_maxBytes(request.maxResponseBytes.value_or(kDefaultMaxResponseBytes))
    {
        Q_ASSERT(network.thread() == QThread::currentThread());
        QNetworkRequest networkRequest(request.url);
        for (const auto& [name, value] : std::as_const(request.headers)) {
            networkRequest.setRawHeader(name, value);
        }
        // Qt measures this as time without any progress, connecting included,
        // and ends the reply with OperationCanceledError when it runs out.
        networkRequest.setTransferTimeout(int(m_timeLimit.count()));
        switch (request.redirects) {
        case RedirectRule::follow:
            break;
        case RedirectRule::sameOrigin:
            networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                        QNetworkRequest::SameOriginRedirectPolicy);
            break;
        case RedirectRule::never:
            networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                        QNetworkRequest::ManualRedirectPolicy);
            break;
        }
        // A POST or PATCH without content still states its length (0): Qt
        // would send neither a length nor a body, and servers then wait for
        // one or answer 411 Length Required (RFC 9110 section 8.6).
        const bool needsLength = request.method != "GET" && request.method != "HEAD";
        if (request.sendOnce) {
            const QByteArray body = request.body.value_or(QByteArray());
            networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
            networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            auto* device = new OneShotBody(body, nullptr);
            m_reply.reset(network.sendCustomRequest(networkRequest, request.method, device));
            device->setParent(m_reply.get());
        } else if (request.body || needsLength) {
            m_reply.reset(
                network.sendCustomRequest(networkRequest, request.method, request.body.value_or(QByteArray())));
        } else {
            m_reply.reset(network.sendCustomRequest(networkRequest, request.method));
        }
        QObject::connect(m_reply.get(), &QNetworkReply::requestSent, m_reply.get(), [this] { m_sent = true; });
        // The stated length counts as soon as it is known; what arrives
        // counts as it comes.
        QObject::connect(m_reply.get(), &QNetworkReply::downloadProgress, m_reply.get(),
                         [this](qint64 received, qint64 total) {
                             if (std::max(received, total) > m_maxBytes) {
                                 giveUp(m_tooLong);
                             }
                         });
        m_overall.setSingleShot(true);
        QObject::connect(&m_overall, &QTimer::timeout, m_reply.get(), [this] { giveUp(m_overdue); });
        m_overall.start(m_totalTimeLimit);
    }

    QNetworkReply* reply() const { return m_reply.get(); }

    // A status attribute exists exactly when an HTTP response arrived; 4xx
    // and 5xx also set error(), but they are answers the caller judges. An
    // answer cut short by its limits is none.
    std::optional<int> status() const
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && !m_tooLong && !m_overdue ? std::optional(status.toInt()) : std::nullopt;
    }
    bool wasCutShort() const { return m_tooLong || m_overdue; }

    // The failure of a reply that finished without a response. Nothing but
    // the time limit cancels a reply whose failure is raised: an abort by the
    // reader ends the stream quietly.
    NetworkException transportFailure() const
    {
        const auto error = m_reply->error();
        const QString host = m_reply->url().host();
        if (m_tooLong) {
            return NetworkException(QStringLiteral("The answer from %1 is longer than %2 MB; it was not read.")
                                        .arg(host)
                                        .arg(m_maxBytes / (1024 * 1024)),
                                    RetryAdvice{.transient = false}, true);
        }
        if (m_overdue) {
            return NetworkException(
                QStringLiteral("The answer from %1 did not end within %2 s; the request was given up.")
                    .arg(host)
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(m_totalTimeLimit).count()),
                RetryAdvice{.transient = true}, true);
        }
        const bool timedOut = error == QNetworkReply::OperationCanceledError;
        const QString message =
            timedOut ? QStringLiteral("No progress from %1 within %2 ms; the request was given up.")
                           .arg(m_reply->url().host())
                           .arg(m_timeLimit.count())
                     : m_reply->errorString();
        // Qt may not report sending on every protocol, so only a failure that
        // comes before any connection counts as certainly not sent.
        const bool sent = m_sent || !failedBeforeSending(error);
        return NetworkException(message, RetryAdvice{.transient = !isLasting(error)}, sent);
    }

private:
    // An answer that finished already is refused all the same.
    void giveUp(bool& reason)
    {
        reason = true;
        if (!m_reply->isFinished()) {
            m_reply->abort();
        }
    }

    std::chrono::milliseconds m_timeLimit;
    std::chrono::milliseconds m_totalTimeLimit;
    qint64 m_maxBytes;
    QTimer m_overall;
    ReplyPtr m_reply;
    bool m_sent = false;
    bool m_tooLong = false;
    bool m_overdue = false;
};

HttpClient::HttpClient(std::chrono::milliseconds timeLimit)
    : m_network(std::make_unique<QNetworkAccessManager>())
    , m_timeLimit(timeLimit)
{
}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    Exchange exchange(*m_network, request, m_timeLimit);
    co_await exchange.reply();
    const auto status = exchange.status();
    if (!status) {
        throw exchange.transportFailure();
    }
    co_return HttpResponse{.status = *status, .body = exchange.reply()->readAll()};
}

QCoro::AsyncGenerator<QByteArray> HttpClient::stream(HttpRequest request, std::shared_ptr<AbortHandle> abort)
{
    Exchange exchange(*m_network, request, m_timeLimit);
    QPointer<QNetworkReply> reply = exchange.reply();
    abort->onAbort([reply] {
        if (reply) {
            reply->abort();
        }
    });
    // Released however the stream ends, so a late abort() touches nothing.
    const std::unique_ptr<AbortHandle, void (*)(AbortHandle*)> release(abort.get(),
                                                                        [](AbortHandle* handle) { handle->release(); });

    bool judged = false;
    for (;;) {
        {
            // A local, not a temporary: g++ 12 destroys temporaries of a
            // co_await operand twice.
            MoreBytes more(reply.data());
            co_await more;
        }
        if (abort->isAborted()) {
            co_return;
        }
        if (!judged && (reply->bytesAvailable() > 0 || reply->isFinished())) {
            // The status is known once the headers are in, before any body byte.
            const auto status = exchange.status();
            if (!status) {
                throw exchange.transportFailure();
            }
            const bool accepted = request.streamStatus ? *status == *request.streamStatus
                                                       : *status >= 200 && *status <= 299;
            if (!accepted) {
                // The error text is in the whole body.
                QByteArray body;
                while (!reply->isFinished()) {
                    body += reply->readAll();
                    MoreBytes more(reply.data());
                    co_await more;
                }
                body += reply->readAll();
                const QString message = apiErrorMessage(body).value_or(QStringLiteral("request failed"));
                throw HttpStatusException(QStringLiteral("HttpStatusException"), *status, message, body);
            }
            judged = true;
        }
        if (reply->bytesAvailable() > 0) {
            co_yield reply->readAll();
            continue;
        }
        if (reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError || exchange.wasCutShort()) {
                throw exchange.transportFailure();
            }
            co_return;
        }
    }
}

} // namespace ostrel
