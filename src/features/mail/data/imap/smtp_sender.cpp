#include "features/mail/data/imap/smtp_sender.h"

#include "core/errors/mail_server_exception.h"
#include "features/mail/data/imap/libetpan_error_text.h"
#include "features/mail/data/imap/mail_failure_advice.h"
#include "features/mail/data/imap/tls_mail_stream.h"

#include <libetpan/libetpan.h>

#include <memory>

namespace ostrel {

namespace {

struct SmtpFree {
    void operator()(mailsmtp* session) const { mailsmtp_free(session); }
};

class SmtpConversation {
public:
    SmtpConversation(mailsmtp* session, QString host, std::shared_ptr<const OperationDeadline> deadline,
                     std::shared_ptr<const ReadBudget> readBudget)
        : m_session(session)
        , m_host(std::move(host))
        , m_deadline(std::move(deadline))
        , m_readBudget(std::move(readBudget))
    {
    }

    [[noreturn]] void fail(int code, const QString& step, const QByteArray& reply, int replyCode = 0) const
    {
        if (replyCode == 0 && m_readBudget->exceeded()) {
            throw MailServerException(
                oversizedAnswerText(QStringLiteral("SMTP"), m_host, step, m_readBudget->limit()),
                RetryAdvice{.mayHaveBeenDelivered = m_messageHandedOver});
        }
        if (replyCode == 0 && m_deadline->passed()) {
            throw MailServerException(lateAnswerText(QStringLiteral("SMTP"), m_host, step, m_deadline->limit()),
                                      smtpFailureAdvice(MAILSMTP_ERROR_STREAM, 0, m_messageHandedOver));
        }
        auto text = QStringLiteral("SMTP %1 failed on %2 (%3)").arg(step, m_host, smtpErrorText(code));
        if (!reply.trimmed().isEmpty()) {
            text += QStringLiteral(": ") + QString::fromUtf8(reply).simplified();
        }
        throw MailServerException(text.endsWith(u'.') ? text : text + u'.',
                                  smtpFailureAdvice(code, replyCode, m_messageHandedOver));
    }

    // From here on the server may have the whole message, so a failure
    // without a refusal may have delivered it.
    void handOverMessage() { m_messageHandedOver = true; }

    void check(int code, const QString& step) const
    {
        if (code == MAILSMTP_NO_ERROR) {
            return;
        }
        // A lost connection brought no reply: what libetpan still holds then is
        // the answer to the previous command ("250 Ok"), which would mislead.
        QByteArray reply;
        int replyCode = 0;
        if (code != MAILSMTP_ERROR_STREAM && m_session->response_code != 0) {
            replyCode = m_session->response_code;
            reply = QByteArray::number(replyCode) + ' ' + QByteArray(m_session->response);
        }
        fail(code, step, reply, replyCode);
    }

    // libetpan's EHLO sends the machine's host name, which is nobody's
    // business; ours introduces itself as "ostrel".
    void ehlo() const
    {
        static constexpr char command[] = "EHLO ostrel\r\n";
        if (mailstream_write(m_session->stream, command, sizeof(command) - 1) < 0
            || mailstream_flush(m_session->stream) < 0) {
            fail(MAILSMTP_ERROR_STREAM, QStringLiteral("EHLO"), {});
        }
        QByteArray reply;
        for (;;) {
            const char* line = mailstream_read_line_remove_eol(m_session->stream, m_session->line_buffer);
            if (line == nullptr) {
                fail(MAILSMTP_ERROR_STREAM, QStringLiteral("EHLO"), reply);
            }
            const QByteArray text(line);
            reply += text + ' ';
            // "250-…" lines continue the reply (RFC 5321 section 4.2.1).
            if (text.size() < 4 || text.at(3) != '-') {
                if (!text.startsWith("250")) {
                    fail(MAILSMTP_ERROR_UNEXPECTED_CODE, QStringLiteral("EHLO"), reply, text.left(3).toInt());
                }
                return;
            }
        }
    }

private:
    mailsmtp* m_session;
    QString m_host;
    std::shared_ptr<const OperationDeadline> m_deadline;
    std::shared_ptr<const ReadBudget> m_readBudget;
    bool m_messageHandedOver = false;
};

} // namespace

SmtpSender::SmtpSender(ImapConfig config, MailConnectionSettings settings)
    : m_config(std::move(config))
    , m_settings(std::move(settings))
{
}

void SmtpSender::send(const OutgoingMessage& message) const
{
    const auto host = m_config.effectiveSmtpHost();
    std::unique_ptr<mailsmtp, SmtpFree> session(mailsmtp_new(0, nullptr));
    if (!session) {
        throw MailServerException(QStringLiteral("Could not start an SMTP session (out of memory)."));
    }
    mailsmtp_set_timeout(session.get(), time_t(m_settings.timeout.count()));
    auto deadline = std::make_shared<const OperationDeadline>(m_settings.smtpSendLimit);
    auto readBudget = std::make_shared<ReadBudget>(m_settings.smtpReadLimit);
    SmtpConversation smtp(session.get(), host, deadline, readBudget);

    auto* stream
        = openVerifiedTlsStream(host, m_config.smtpPort, m_settings, QStringLiteral("SMTP"), deadline, readBudget);
    // On failure libetpan closes the stream itself.
    smtp.check(mailsmtp_connect(session.get(), stream), QStringLiteral("greeting"));
    try {
        smtp.ehlo();
        const auto user = m_config.username.toUtf8();
        smtp.check(mailesmtp_auth_sasl(session.get(), "PLAIN", host.toUtf8().constData(), nullptr, nullptr,
                                       user.constData(), user.constData(), m_config.password.toUtf8().constData(),
                                       nullptr),
                   QStringLiteral("AUTH PLAIN"));
        smtp.check(mailsmtp_mail(session.get(), message.from.toUtf8().constData()), QStringLiteral("MAIL FROM"));
        for (const auto& recipient : message.recipients) {
            smtp.check(mailsmtp_rcpt(session.get(), recipient.toUtf8().constData()),
                       QStringLiteral("RCPT TO <%1>").arg(recipient));
        }
        smtp.check(mailsmtp_data(session.get()), QStringLiteral("DATA"));
        smtp.handOverMessage();
        smtp.check(mailsmtp_data_message(session.get(), message.data.constData(), size_t(message.data.size())),
                   QStringLiteral("sending the message"));
    } catch (...) {
        mailsmtp_quit(session.get());
        throw;
    }
    mailsmtp_quit(session.get());
}

} // namespace ostrel
