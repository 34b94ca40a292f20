#include "features/mail/data/imap/tls_mail_stream.h"

#include "core/errors/mail_server_exception.h"
#include "features/mail/data/imap/deadline_stream.h"

#include <QHostAddress>

#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <unistd.h>
#endif

// Exported by libetpan, but the header that declares it (connect.h) is not installed.
extern "C" int mail_tcp_connect_timeout( // NOLINT(readability-identifier-naming)
    const char* server, uint16_t port, time_t timeout);

namespace ostrel {

namespace {

void closeSocket(int fd)
{
#ifdef _WIN32
    closesocket(fd);
#else
    ::close(fd);
#endif
}

void setServerName(struct mailstream_ssl_context* context, void* hostName)
{
    mailstream_ssl_set_server_name(context, static_cast<char*>(hostName));
}

std::vector<QByteArray> peerChain(mailstream* stream)
{
    std::vector<QByteArray> chain;
    carray* certificates = mailstream_get_certificate_chain(stream);
    if (certificates == nullptr) {
        return chain;
    }
    for (unsigned int index = 0; index < carray_count(certificates); ++index) {
        const auto* der = static_cast<MMAPString*>(carray_get(certificates, index));
        chain.emplace_back(der->str, qsizetype(der->len));
    }
    mailstream_certificate_chain_free(certificates);
    return chain;
}

} // namespace

mailstream* openVerifiedTlsStream(const QString& host, int port, const MailConnectionSettings& settings,
                                  const QString& service, std::shared_ptr<const OperationDeadline> deadline,
                                  std::shared_ptr<ReadBudget> readBudget)
{
    const auto where = QStringLiteral("%1 server %2:%3").arg(service, host).arg(port);
    const auto timeout = time_t(deadline->nextWait(settings.timeout).count());
    QByteArray hostName = host.toUtf8();
    if (port < 1 || port > 65535) {
        throw MailServerException(QStringLiteral("Could not connect to the %1 (not a port number).").arg(where));
    }
    const int fd = mail_tcp_connect_timeout(hostName.constData(), uint16_t(port), timeout);
    if (fd < 0) {
        throw MailServerException(QStringLiteral("Could not connect to the %1.").arg(where),
                                  RetryAdvice{.transient = true});
    }
    // SNI carries host names only (RFC 6066 section 3).
    const bool isName = QHostAddress(host).isNull();
    mailstream* stream = mailstream_ssl_open_with_callback_timeout(fd, timeout, isName ? setServerName : nullptr,
                                                                   isName ? hostName.data() : nullptr);
    if (stream == nullptr) {
        closeSocket(fd);
        throw MailServerException(QStringLiteral("The TLS handshake with the %1 failed or timed out.").arg(where),
                                  RetryAdvice{.transient = true});
    }
    try {
        settings.verifier->verify(peerChain(stream), host);
    } catch (...) {
        // Closing the stream sends nothing: no TLS close alert, no protocol line.
        mailstream_close(stream);
        throw;
    }
    limitStreamTo(stream, std::move(deadline), std::move(readBudget), settings.timeout);
    return stream;
}

} // namespace ostrel
