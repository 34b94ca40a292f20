#include "features/mail/data/imap/mail_failure_advice.h"

#include <libetpan/libetpan.h>

namespace ostrel {
namespace {

bool isRefusalReply(int replyCode)
{
    return replyCode >= 400 && replyCode <= 599;
}

} // namespace

RetryAdvice imapFailureAdvice(int code)
{
    const bool lostConnection = code == MAILIMAP_ERROR_STREAM || code == MAILIMAP_ERROR_CONNECTION_REFUSED
                                || code == MAILIMAP_ERROR_FATAL || code == MAILIMAP_ERROR_DONT_ACCEPT_CONNECTION;
    return {.transient = lostConnection};
}

RetryAdvice smtpFailureAdvice(int code, int replyCode, bool messageHandedOver)
{
    const bool lostConnection = code == MAILSMTP_ERROR_STREAM || code == MAILSMTP_ERROR_CONNECTION_REFUSED;
    return {
        .transient = lostConnection || (replyCode >= 400 && replyCode <= 499),
        .mayHaveBeenDelivered = messageHandedOver && !isRefusalReply(replyCode),
    };
}

} // namespace ostrel
