#include "core/errors/network_exception.h"
#include "core/net/bearer_json_client.h"
#include "core/net/http_client.h"
#include "core/net/rest_url.h"
#include "support/await.h"
#include "support/recording_http_server.h"
#include "test_tokens.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::RecordingHttpServer;

TEST(HttpClient, ReturnsErrorStatusesWithTheirBodiesInsteadOfRaising)
{
    RecordingHttpServer server;
    server.reply("GET", "/missing", {.status = 404, .body = R"({"error":{"message":"gone"}})"});
    HttpClient client;

    const auto response = await(client.send({.method = "GET", .url = server.origin().resolved(QUrl("/missing"))}));

    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, QByteArray(R"({"error":{"message":"gone"}})"));
}

TEST(HttpClient, RaisesNetworkExceptionWhenNoResponseArrives)
{
    // A port that was free a moment ago: nothing listens there any more.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const auto port = probe.serverPort();
    probe.close();
    HttpClient client;

    EXPECT_THROW(await(client.send({.method = "GET", .url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))})),
                 NetworkException);
}

TEST(BearerJsonClient, AsksForTheTokenBeforeEveryRequestAndSendsJson)
{
    RecordingHttpServer server;
    server.reply("POST", "/a", {.status = 204});
    testing::CountingTokens tokens;
    BearerJsonClient client(std::make_shared<HttpClient>(), tokens.function());

    await(client.send("POST", server.origin().resolved(QUrl("/a")), QByteArray(R"({"k":1})")));
    await(client.send("POST", server.origin().resolved(QUrl("/a"))));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-1");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, R"({"k":1})");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
    EXPECT_EQ(requests[1].header("Content-Type"), "");
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
    EXPECT_EQ(requests[1].body, "");
}

TEST(RestUrl, EncodesEachSegmentSoAnIdCannotAddLevelsOrAQuery)
{
    const auto url = restUrl(QUrl("https://example.test/v1.0/"), {"me", "messages", "AA/B=?x#y", ".."});

    EXPECT_EQ(url.toString(QUrl::FullyEncoded), "https://example.test/v1.0/me/messages/AA%2FB%3D%3Fx%23y/..");
}

} // namespace
} // namespace ostrel
