/*
 * Sends requests through HttpClient and BearerJsonClient to local test servers and checks the
 * answers, the failures and what arrived at the other end. RecordingHttpServer gives prepared
 * answers and remembers each request, while RawHttpServer hangs up, stays silent or sends its
 * pieces slowly. await runs a coroutine to its end, so what it throws reaches the test as an
 * ordinary exception. Streams also take an AbortHandle, with which a reader can stop them midway.
 * A last test covers the building of REST URLs.
 */
#include "core/errors/http_status_exception.h"
#include "core/errors/network_exception.h"
#include "core/net/bearer_json_client.h"
#include "core/net/http_client.h"
#include "core/net/rest_url.h"
#include "support/await.h"
#include "support/raw_http_server.h"
#include "support/recording_http_server.h"
#include "support/refusing_url.h"
#include "support/stream_reading.h"
#include "support/test_tokens.h"


#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::RawHttpServer;
using testing::readAll;
using testing::RecordingHttpServer;

// send() hands over a 404 like any other answer, so its callers must look at the status
// themselves; stream() raises for an unsuccessful one.
TEST(HttpClient, ReturnsErrorStatusesWithTheirBodiesInsteadOfRaising)
{
    RecordingHttpServer server;
    server.reply("GET", "/missing", {.status = 404, .body = R"({"error":{"message":"gone"}})"});
    HttpClient client;

    const auto response = await(client.send({.method = "GET", .url = server.origin().resolved(QUrl("/missing"))}));

    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, QByteArray(R"({"error":{"message":"gone"}})"));
}

TEST(HttpClient, RaisesNetworkExceptionSayingWhetherTheRequestLeft)
{
    HttpClient client;
    // Turns the exception into a value, so the facts of the three failures can be compared side by
    // side.
    const auto sendTo = [&client](const QUrl& url) -> NetworkException {
        try {
            await(client.send({.method = "GET", .url = url, .timeLimit = 300ms}));
        } catch (const NetworkException& failure) {
            return failure;
        }
        // FAIL() returns without a value and would not compile here, so the failure is recorded
        // and a placeholder exception returned.
        ADD_FAILURE() << "no NetworkException from " << url.toString().toStdString();
        return NetworkException(QString());
    };

    // No connection comes about, so nothing can have been sent. In the two cases below the server
    // accepts the connection first, and the request counts as sent although no answer comes.
    const auto refused = sendTo(testing::refusingUrl());
    EXPECT_FALSE(refused.requestSent());
    EXPECT_TRUE(refused.isTransient());

    const auto hangingUp = RawHttpServer::hangingUp();
    const auto hungUp = sendTo(hangingUp->url());
    EXPECT_TRUE(hungUp.requestSent());
    EXPECT_TRUE(hungUp.isTransient());

    const auto silent = RawHttpServer::silent();
    const auto timedOut = sendTo(silent->url());
    EXPECT_TRUE(timedOut.requestSent());
    EXPECT_TRUE(timedOut.isTransient());
    EXPECT_EQ(timedOut.text(), "NetworkException: No progress from 127.0.0.1 within 300 ms; the request was given up.");

    // No failure of a plain request says a message may have been delivered.
    EXPECT_FALSE(refused.mayHaveBeenDelivered() || hungUp.mayHaveBeenDelivered() || timedOut.mayHaveBeenDelivered());
}

TEST(HttpClient, AppliesItsDefaultTimeLimitToEveryRequest)
{
    const auto silent = RawHttpServer::silent();
    // The request sets no time limit of its own, so the 200 ms given to the client must end it.
    HttpClient client(200ms);

    EXPECT_THROW(await(client.send({.method = "GET", .url = silent->url()})), NetworkException);
}

// An answer is cut short by its size (stated or as it arrives) and by the
// request's total time, however steadily it keeps coming.
TEST(HttpClient, GivesUpAnAnswerThatIsTooLongOrNeverEnds)
{
    RecordingHttpServer server;
    server.reply("GET", "/big", {.status = 200, .body = std::string(4096, 'x')});
    HttpClient client;
    HttpRequest big{.method = "GET", .url = server.origin().resolved(QUrl("/big"))};
    big.maxResponseBytes = 1024;
    try {
        await(client.send(big));
        ADD_FAILURE() << "a 4 KB answer was read under a 1 KB limit";
    } catch (const NetworkException& failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("longer than"))) << failure.message().toStdString();
        // Not transient, since a repeat would run into the same size limit.
        EXPECT_FALSE(failure.retryAdvice().transient);
    }

    const auto trickling = RawHttpServer::trickling(1000, 20ms);
    HttpRequest endless{.method = "GET", .url = trickling->url()};
    // Pieces 20 ms apart keep the answer making progress, so a limit on silence would not end it.
    // All 1000 would take about 20 s; the total limit stops them after 300 ms.
    endless.totalTimeLimit = 300ms;
    const auto abort = std::make_shared<AbortHandle>();
    try {
        await(readAll(client.stream(endless, abort)));
        ADD_FAILURE() << "a stream went on past its total time";
    } catch (const NetworkException& failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("did not end within"))) << failure.message().toStdString();
    }
    EXPECT_LT(trickling->piecesSent(), 1000);
}

TEST(HttpClient, RequestsInTurnShareOneConnection)
{
    RecordingHttpServer server;
    server.reply("GET", "/a", {.status = 204});
    HttpClient client;

    await(client.send({.method = "GET", .url = server.origin().resolved(QUrl("/a"))}));
    await(client.send({.method = "GET", .url = server.origin().resolved(QUrl("/a"))}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    // The remote port is the client's end of the connection, so equal ports mean that the second
    // request reused the first one's.
    EXPECT_EQ(requests[0].remotePort, requests[1].remotePort);
}

TEST(HttpClientStream, YieldsPiecesAsTheyArrive)
{
    const auto server = RawHttpServer::trickling(3, 20ms);
    HttpClient client;
    auto abort = std::make_shared<AbortHandle>();
    auto stream = client.stream({.method = "GET", .url = server->url("/stream")}, abort);

    QList<QByteArray> pieces;
    // The coroutine gets its objects as parameters, which are copied into its frame. Captures
    // would stay in the lambda object, which would then have to outlive every suspension.
    const auto reading = [](QCoro::AsyncGenerator<QByteArray>* stream, QList<QByteArray>* pieces,
                            RawHttpServer* server) -> QCoro::Task<void> {
        QCORO_FOREACH(const QByteArray& piece, *stream) {
            if (pieces->isEmpty()) {
                // The last piece is held until the first has been read.
                EXPECT_FALSE(server->lastPieceSent());
                // A client that gathered the whole answer before yielding would never get here,
                // because the answer ends only after this release.
                server->releaseLastPiece();
            }
            pieces->append(piece);
        }
    };
    await(reading(&stream, &pieces, server.get()));

    EXPECT_EQ(pieces.join(), "piece 1\npiece 2\npiece 3\n");
    // Not exactly three: TCP keeps no message borders, so neighbouring pieces may arrive as one.
    EXPECT_GE(pieces.size(), 2);
}

TEST(HttpClientStream, AnAbortEndsTheStreamAndClosesTheConnection)
{
    const auto server = RawHttpServer::trickling(1000, 20ms);
    HttpClient client;
    auto abort = std::make_shared<AbortHandle>();

    // The callback aborts once one piece has been read. The stream then ends without an exception
    // and yields nothing more, so exactly that piece is returned.
    const auto pieces = await(readAll(client.stream({.method = "GET", .url = server->url("/stream")}, abort), 1,
                                      [abort] { abort->abort(); }));

    EXPECT_EQ(pieces, QList<QByteArray>{"piece 1\n"});
    EXPECT_TRUE(server->waitUntilClientLeft(10s));
    EXPECT_LT(server->piecesSent(), 1000);
}

TEST(HttpClientStream, AnUnsuccessfulStatusRaisesBeforeAnythingIsYielded)
{
    RecordingHttpServer server;
    server.reply("POST", "/chat", {.status = 429, .body = R"({"error":{"message":"slow down"}})"});
    HttpClient client;
    auto abort = std::make_shared<AbortHandle>();

    try {
        await(readAll(client.stream({.method = "POST", .url = server.origin().resolved(QUrl("/chat"))}, abort)));
        FAIL() << "no HttpStatusException";
    } catch (const HttpStatusException& failure) {
        // The text after the status comes from error.message in the JSON body, so the body of a
        // failed stream still has to be read.
        EXPECT_EQ(failure.text(), "HttpStatusException(429): slow down");
        EXPECT_TRUE(failure.isTransient());
    }
}

TEST(BearerJsonClient, AsksForTheTokenBeforeEveryRequestAndSendsJson)
{
    RecordingHttpServer server;
    server.reply("POST", "/a", {.status = 204});
    testing::CountingTokens tokens;
    BearerJsonClient client(std::make_shared<HttpClient>(), tokens.function());

    // The token function hands out a new number on each call, so a client that kept its first
    // token would send token-1 twice.
    await(client.send("POST", server.origin().resolved(QUrl("/a")), QByteArray(R"({"k":1})")));
    await(client.send("POST", server.origin().resolved(QUrl("/a"))));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-1");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, R"({"k":1})");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
    EXPECT_EQ(requests[1].header("Content-Type"), "");
    // A POST without a body still states its length as 0, and leaves the content type out.
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
    EXPECT_EQ(requests[1].body, "");
}

TEST(RestUrl, EncodesEachSegmentSoAnIdCannotAddLevelsOrAQuery)
{
    const auto url = restUrl(QUrl("https://example.test/v1.0/"), {"me", "messages", "AA/B=?x#y", ".."});

    // The slash, question mark and hash inside the id are escaped, so it stays one segment. The
    // slash ending the base is not doubled.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), "https://example.test/v1.0/me/messages/AA%2FB%3D%3Fx%23y/..");
}

} // namespace
} // namespace ostrel
