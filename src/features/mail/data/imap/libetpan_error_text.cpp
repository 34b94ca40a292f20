#include "features/mail/data/imap/libetpan_error_text.h"

#include <libetpan/libetpan.h>

#include <QHash>

namespace ostrel {

QString imapErrorText(int code)
{
    static const QHash<int, const char*> texts{
        {MAILIMAP_ERROR_BAD_STATE, "command not allowed in this state"},
        {MAILIMAP_ERROR_STREAM, "connection lost or timed out"},
        {MAILIMAP_ERROR_PARSE, "unreadable server response"},
        {MAILIMAP_ERROR_CONNECTION_REFUSED, "connection refused"},
        {MAILIMAP_ERROR_MEMORY, "out of memory"},
        {MAILIMAP_ERROR_FATAL, "server closed the connection"},
        {MAILIMAP_ERROR_PROTOCOL, "command rejected as invalid"},
        {MAILIMAP_ERROR_DONT_ACCEPT_CONNECTION, "server does not accept connections"},
        {MAILIMAP_ERROR_APPEND, "APPEND refused"},
        {MAILIMAP_ERROR_NOOP, "NOOP refused"},
        {MAILIMAP_ERROR_LOGOUT, "LOGOUT refused"},
        {MAILIMAP_ERROR_CAPABILITY, "CAPABILITY refused"},
        {MAILIMAP_ERROR_CHECK, "CHECK refused"},
        {MAILIMAP_ERROR_CLOSE, "CLOSE refused"},
        {MAILIMAP_ERROR_EXPUNGE, "EXPUNGE refused"},
        {MAILIMAP_ERROR_COPY, "COPY refused"},
        {MAILIMAP_ERROR_UID_COPY, "UID COPY refused"},
        {MAILIMAP_ERROR_MOVE, "MOVE refused"},
        {MAILIMAP_ERROR_UID_MOVE, "UID MOVE refused"},
        {MAILIMAP_ERROR_CREATE, "CREATE refused"},
        {MAILIMAP_ERROR_DELETE, "DELETE refused"},
        {MAILIMAP_ERROR_EXAMINE, "EXAMINE refused"},
        {MAILIMAP_ERROR_FETCH, "FETCH refused"},
        {MAILIMAP_ERROR_UID_FETCH, "UID FETCH refused"},
        {MAILIMAP_ERROR_LIST, "LIST refused"},
        {MAILIMAP_ERROR_LOGIN, "login refused"},
        {MAILIMAP_ERROR_LSUB, "LSUB refused"},
        {MAILIMAP_ERROR_RENAME, "RENAME refused"},
        {MAILIMAP_ERROR_SEARCH, "SEARCH refused"},
        {MAILIMAP_ERROR_UID_SEARCH, "UID SEARCH refused"},
        {MAILIMAP_ERROR_SELECT, "SELECT refused"},
        {MAILIMAP_ERROR_STATUS, "STATUS refused"},
        {MAILIMAP_ERROR_STORE, "STORE refused"},
        {MAILIMAP_ERROR_UID_STORE, "UID STORE refused"},
        {MAILIMAP_ERROR_SUBSCRIBE, "SUBSCRIBE refused"},
        {MAILIMAP_ERROR_UNSUBSCRIBE, "UNSUBSCRIBE refused"},
        {MAILIMAP_ERROR_STARTTLS, "STARTTLS refused"},
        {MAILIMAP_ERROR_INVAL, "invalid argument"},
        {MAILIMAP_ERROR_EXTENSION, "extension error"},
        {MAILIMAP_ERROR_SASL, "SASL authentication failed"},
        {MAILIMAP_ERROR_SSL, "TLS failure"},
        {MAILIMAP_ERROR_NEEDS_MORE_DATA, "incomplete server response"},
        {MAILIMAP_ERROR_CUSTOM_COMMAND, "command refused"},
        {MAILIMAP_ERROR_CLIENTID, "CLIENTID refused"},
    };
    const auto found = texts.constFind(code);
    return found == texts.constEnd() ? QStringLiteral("error %1").arg(code) : QString::fromLatin1(*found);
}

bool isImapCommandRefusal(int code)
{
    // libetpan reports a tagged BAD answer to any command as a protocol error.
    return code == MAILIMAP_ERROR_PROTOCOL || (code >= MAILIMAP_ERROR_APPEND && code <= MAILIMAP_ERROR_STARTTLS);
}

QString smtpErrorText(int code)
{
    static const QHash<int, const char*> texts{
        {MAILSMTP_ERROR_UNEXPECTED_CODE, "unexpected reply"},
        {MAILSMTP_ERROR_SERVICE_NOT_AVAILABLE, "service not available"},
        {MAILSMTP_ERROR_STREAM, "connection lost or timed out"},
        {MAILSMTP_ERROR_HOSTNAME, "no host name"},
        {MAILSMTP_ERROR_NOT_IMPLEMENTED, "command not implemented"},
        {MAILSMTP_ERROR_ACTION_NOT_TAKEN, "action not taken"},
        {MAILSMTP_ERROR_EXCEED_STORAGE_ALLOCATION, "message exceeds the storage allocation"},
        {MAILSMTP_ERROR_IN_PROCESSING, "error in processing"},
        {MAILSMTP_ERROR_INSUFFICIENT_SYSTEM_STORAGE, "insufficient system storage"},
        {MAILSMTP_ERROR_MAILBOX_UNAVAILABLE, "mailbox unavailable"},
        {MAILSMTP_ERROR_MAILBOX_NAME_NOT_ALLOWED, "mailbox name not allowed"},
        {MAILSMTP_ERROR_BAD_SEQUENCE_OF_COMMAND, "bad sequence of commands"},
        {MAILSMTP_ERROR_USER_NOT_LOCAL, "user not local"},
        {MAILSMTP_ERROR_TRANSACTION_FAILED, "transaction failed"},
        {MAILSMTP_ERROR_MEMORY, "out of memory"},
        {MAILSMTP_ERROR_AUTH_NOT_SUPPORTED, "authentication mechanism not supported"},
        {MAILSMTP_ERROR_AUTH_LOGIN, "authentication failed"},
        {MAILSMTP_ERROR_AUTH_REQUIRED, "authentication required"},
        {MAILSMTP_ERROR_AUTH_TOO_WEAK, "authentication mechanism too weak"},
        {MAILSMTP_ERROR_AUTH_TRANSITION_NEEDED, "password transition needed"},
        {MAILSMTP_ERROR_AUTH_TEMPORARY_FAILTURE, "temporary authentication failure"},
        {MAILSMTP_ERROR_AUTH_ENCRYPTION_REQUIRED, "encryption required for this authentication"},
        {MAILSMTP_ERROR_STARTTLS_TEMPORARY_FAILURE, "STARTTLS temporarily unavailable"},
        {MAILSMTP_ERROR_STARTTLS_NOT_SUPPORTED, "STARTTLS not supported"},
        {MAILSMTP_ERROR_CONNECTION_REFUSED, "connection refused"},
        {MAILSMTP_ERROR_AUTH_AUTHENTICATION_FAILED, "authentication failed"},
        {MAILSMTP_ERROR_SSL, "TLS failure"},
        {MAILSMTP_ERROR_CLIENTID_NOT_SUPPORTED, "CLIENTID not supported"},
    };
    const auto found = texts.constFind(code);
    return found == texts.constEnd() ? QStringLiteral("error %1").arg(code) : QString::fromLatin1(*found);
}

QString lateAnswerText(const QString& service, const QString& host, const QString& step,
                       std::chrono::milliseconds limit)
{
    return QStringLiteral("The %1 server %2 did not answer in time: %3 was given up after %4 s.")
        .arg(service, host, step)
        .arg(std::chrono::ceil<std::chrono::seconds>(limit).count());
}

QString oversizedAnswerText(const QString& service, const QString& host, const QString& step, qint64 limit)
{
    constexpr qint64 megabyte = qint64(1024) * 1024;
    const auto amount = limit % megabyte == 0 ? QStringLiteral("%1 MB").arg(limit / megabyte)
                                              : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("The %1 server %2 sent more than %3: %4 was given up.").arg(service, host, amount, step);
}

} // namespace ostrel
