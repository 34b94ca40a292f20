/*
 * Pins down how libetpan's SMTP and IMAP error codes become a RetryAdvice, which carries two
 * independent flags: whether trying again may work, and whether the message may already have been
 * delivered. The SMTP checks run from a table, since the answer depends on the error code, the
 * server's reply code and whether the message was handed over. The IMAP checks pass the error code
 * alone and compare with the same constants.
 */
#include "features/mail/data/imap/mail_failure_advice.h"
#include "support/retry_advice_printer.h"

#include <libetpan/libetpan.h>

#include <gtest/gtest.h>


namespace ostrel {

namespace {

constexpr RetryAdvice kTransient{.transient = true};
constexpr RetryAdvice kLasting{};
constexpr RetryAdvice kMayHaveBeenDelivered{.transient = true, .mayHaveBeenDelivered = true};

struct SmtpCase {
    const char* name;
    int code;
    int replyCode;
    // Decides how a lost connection is judged: MAILSMTP_ERROR_STREAM with reply 0 is merely
    // transient when this is false, but also possibly delivered when it is true, where a blind
    // retry could send the message twice.
    bool messageHandedOver;
    RetryAdvice expected;
};

class SmtpFailure : public ::testing::TestWithParam<SmtpCase> { };

TEST_P(SmtpFailure, SaysWhetherARetryMayWorkAndWhetherTheMessageMayHaveBeenDelivered)
{
    const auto& param = GetParam();
    EXPECT_EQ(smtpFailureAdvice(param.code, param.replyCode, param.messageHandedOver), param.expected);
}

// After the handover a definite 451 or 554 settles that nothing was delivered, while 354 is only
// the go-ahead for DATA and no verdict on the message, so the doubt stays.
INSTANTIATE_TEST_SUITE_P(
    Smtp, SmtpFailure,
    ::testing::Values(
        // Before the message went out nothing can have been delivered.
        SmtpCase{"greetingNeverCame", MAILSMTP_ERROR_STREAM, 0, false, kTransient},
        SmtpCase{"connectionRefused", MAILSMTP_ERROR_CONNECTION_REFUSED, 0, false, kTransient},
        SmtpCase{"serviceNotAvailable", MAILSMTP_ERROR_SERVICE_NOT_AVAILABLE, 421, false, kTransient},
        SmtpCase{"wrongPassword", MAILSMTP_ERROR_AUTH_AUTHENTICATION_FAILED, 535, false, kLasting},
        SmtpCase{"recipientGreylisted", MAILSMTP_ERROR_ACTION_NOT_TAKEN, 450, false, kTransient},
        SmtpCase{"recipientUnknown", MAILSMTP_ERROR_MAILBOX_UNAVAILABLE, 550, false, kLasting},
        SmtpCase{"lostAtDataCommand", MAILSMTP_ERROR_STREAM, 0, false, kTransient},
        // After DATA the message is the server's until it says otherwise.
        SmtpCase{"lostBeforeTheReplyToTheMessage", MAILSMTP_ERROR_STREAM, 0, true, kMayHaveBeenDelivered},
        SmtpCase{"unreadableReplyToTheMessage", MAILSMTP_ERROR_UNEXPECTED_CODE, 354, true,
                 RetryAdvice{.mayHaveBeenDelivered = true}},
        SmtpCase{"messageDeferred", MAILSMTP_ERROR_IN_PROCESSING, 451, true, kTransient},
        SmtpCase{"messageRejected", MAILSMTP_ERROR_TRANSACTION_FAILED, 554, true, kLasting}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImapFailure, OnlyALostOrRefusedConnectionIsTransient)
{
    EXPECT_EQ(imapFailureAdvice(MAILIMAP_ERROR_STREAM), kTransient);
    EXPECT_EQ(imapFailureAdvice(MAILIMAP_ERROR_CONNECTION_REFUSED), kTransient);
    EXPECT_EQ(imapFailureAdvice(MAILIMAP_ERROR_FATAL), kTransient);
    EXPECT_EQ(imapFailureAdvice(MAILIMAP_ERROR_LOGIN), kLasting);
    EXPECT_EQ(imapFailureAdvice(MAILIMAP_ERROR_UID_MOVE), kLasting);
}

} // namespace
} // namespace ostrel
