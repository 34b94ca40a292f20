// What the Gmail and Graph clients' failures say about trying again, against
// peers that answer, refuse or hang up on the wire.

#include "core/errors/ostrel_exception.h"
#include "features/mail/data/gmail/gmail_api.h"
#include "features/mail/data/graph/graph_api.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/raw_http_server.h"
#include "support/retry_advice_printer.h"
#include "support/recording_http_server.h"
#include "support/refusing_url.h"


#include <gtest/gtest.h>

#include <functional>

namespace ostrel {

namespace {

using testing::await;

// Completes at once without waiting on anything, so a failure seen by a test comes from the API
// request and not from fetching a token.
QCoro::Task<QString> fixedToken()
{
    co_return QStringLiteral("ya29.token");
}

using Call = std::function<QCoro::Task<void>(std::shared_ptr<HttpClient>, QUrl)>;

// The client and origin are taken by value because a coroutine may still run after the caller's
// temporaries are gone. The api object lives in the coroutine's frame and so outlasts the request
// it awaits.
QCoro::Task<void> gmailSend(std::shared_ptr<HttpClient> http, QUrl origin)
{
    GmailApi api(std::move(http), fixedToken, origin);
    co_await api.sendRaw(QStringLiteral("RnJvbTo="), std::nullopt);
}

QCoro::Task<void> graphSendMail(std::shared_ptr<HttpClient> http, QUrl origin)
{
    GraphApi api(std::move(http), fixedToken, origin);
    co_await api.sendMail(QByteArray(R"({"message":{}})"));
}

QCoro::Task<void> graphSendDraft(std::shared_ptr<HttpClient> http, QUrl origin)
{
    GraphApi api(std::move(http), fixedToken, origin);
    co_await api.sendDraft(QStringLiteral("d1"));
}

// The contrast to the three sends: a POST that delivers nothing, so losing the answer leaves no
// doubt about a delivery.
QCoro::Task<void> gmailTrash(std::shared_ptr<HttpClient> http, QUrl origin)
{
    GmailApi api(std::move(http), fixedToken, origin);
    co_await api.trash(QStringLiteral("m1"));
}

// Three stages at which a call can fail: with an HTTP status, after the request has arrived but
// before an answer, or before a connection exists.
enum class Peer { answers, hangsUp, refuses };

// The status matters just for a peer that answers; the other rows pass 0.
struct AdviceCase {
    const char* name;
    Call call;
    std::string path;
    Peer peer;
    int status;
    RetryAdvice expected;
    // Requests the peer saw (hanging-up peers only).
    int requests = 1;
};

class ApiFailure : public ::testing::TestWithParam<AdviceCase> { };

TEST_P(ApiFailure, SaysWhetherARetryMayWorkAndWhetherASendMayHaveBeenDelivered)
{
    const auto& param = GetParam();
    testing::RecordingHttpServer answering;
    answering.reply("POST", param.path, {.status = param.status, .body = R"({"error":{"message":"no"}})"});
    const auto hangingUp = testing::RawHttpServer::hangingUp();
    // The answering server is the default, and the other two kinds of peer replace its address.
    // The path and reply registered above then go unused.
    QUrl origin = answering.origin();
    if (param.peer == Peer::hangsUp) {
        origin = hangingUp->url();
    } else if (param.peer == Peer::refuses) {
        origin = testing::refusingUrl();
    }

    try {
        await(param.call(std::make_shared<HttpClient>(), origin));
        FAIL() << "the call succeeded";
    } catch (const OstrelException& failure) {
        EXPECT_EQ(failure.retryAdvice(), param.expected) << failure.what();
    }
    if (param.peer == Peer::hangsUp) {
        // Guards against a silent resend: after a hang-up the peer may already have acted on a
        // send, so a second request could deliver the mail twice.
        EXPECT_EQ(hangingUp->requestsReceived(), param.requests);
    }
}

const std::string kGmailSend = "/gmail/v1/users/me/messages/send";
const std::string kGraphSendMail = "/v1.0/me/sendMail";
const std::string kGraphSendDraft = "/v1.0/me/messages/d1/send";
const std::string kGmailTrash = "/gmail/v1/users/me/messages/m1/trash";
// Transient alone means that trying again may work and cannot duplicate a mail. With
// mayHaveBeenDelivered added, a retry may still work but could send a second copy.
constexpr RetryAdvice kTransient{.transient = true};
constexpr RetryAdvice kLasting{};
constexpr RetryAdvice kMayHaveBeenDelivered{.transient = true, .mayHaveBeenDelivered = true};

// A hang-up on a send leaves the outcome unknown, while a refused connection or an error status
// means that nothing was sent. Among the statuses, 503 and 429 may pass with time, whereas 400 and
// 403 would meet the same request again.
INSTANTIATE_TEST_SUITE_P(
    Sends, ApiFailure,
    ::testing::Values(
        AdviceCase{"gmailSendHungUpOn", gmailSend, kGmailSend, Peer::hangsUp, 0, kMayHaveBeenDelivered},
        AdviceCase{"graphSendMailHungUpOn", graphSendMail, kGraphSendMail, Peer::hangsUp, 0, kMayHaveBeenDelivered},
        AdviceCase{"graphSendDraftHungUpOn", graphSendDraft, kGraphSendDraft, Peer::hangsUp, 0,
                   kMayHaveBeenDelivered},
        AdviceCase{"gmailSendRefused", gmailSend, kGmailSend, Peer::refuses, 0, kTransient},
        AdviceCase{"gmailSendServerError", gmailSend, kGmailSend, Peer::answers, 503, kTransient},
        AdviceCase{"graphSendThrottled", graphSendMail, kGraphSendMail, Peer::answers, 429, kTransient},
        AdviceCase{"gmailSendBadRequest", gmailSend, kGmailSend, Peer::answers, 400, kLasting},
        AdviceCase{"graphSendForbidden", graphSendMail, kGraphSendMail, Peer::answers, 403, kLasting},
        // Not a send: nothing to deliver, and Qt may send it again by itself.
        AdviceCase{"trashHungUpOn", gmailTrash, kGmailTrash, Peer::hangsUp, 0, kTransient, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
