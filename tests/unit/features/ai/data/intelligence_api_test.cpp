#include "core/errors/api_exception.h"
#include "core/errors/network_exception.h"
#include "core/errors/request_cancelled.h"
#include "features/ai/data/intelligence_api.h"
#include "support/await.h"
#include "support/raw_http_server.h"
#include "support/recording_http_server.h"
#include "support/stream_reading.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::readAll;
using testing::RawHttpServer;
using testing::RecordingHttpServer;

const std::string kAnswer = "event: started\ndata: {\"request_id\":\"r1\"}\n\nevent: delta\ndata: {\"text\":\"Hi\"}\n\n"
                            "event: usage\ndata: {\"credits_used\":1}\n\nevent: completed\ndata: {}\n\n";

class IntelligenceApiTest : public ::testing::Test {
protected:
    RecordingHttpServer server;
    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    IntelligenceApi api{http, server.origin()};
    std::shared_ptr<AbortHandle> cancel = std::make_shared<AbortHandle>();

    void answer(const std::string& path, int status, const std::string& body, const std::string& type)
    {
        server.reply("POST", path, {.status = status, .body = body, .contentType = type});
    }
};

TEST_F(IntelligenceApiTest, SendsTheRewriteAndTheActionWithTheirExactBodiesAndHeaders)
{
    answer("/v1/ai/rewrite", 200, kAnswer, "text/event-stream");
    answer("/v1/ai/compose", 200, kAnswer, "text/event-stream");
    const PersonalProvider own{.provider = "anthropic", .apiKey = "sk-ant-123"};

    const auto rewritten = await(readAll(api.improveWriting("ai-1", cancel, std::nullopt, "Draft \"one\"")));
    await(readAll(api.improveWriting("ai-1", cancel, own, "Draft")));
    await(readAll(api.compose("ai-2", cancel, "Make it shorter", own, "Long draft")));
    await(readAll(api.compose("ai-2", cancel, "Make it shorter", std::nullopt, "Long draft")));

    EXPECT_EQ(rewritten, (QList<SseEvent>{SseStarted{}, SseDelta{"Hi"}, SseUsage{1}, SseCompleted{}}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4U);
    EXPECT_EQ(requests[0].body, R"({"content":"Draft \"one\"","preferences":{}})");
    EXPECT_EQ(requests[1].body, R"({"content":"Draft","preferences":{},)"
                                R"("provider":{"mode":"personal","provider":"anthropic","api_key":"sk-ant-123"}})");
    EXPECT_EQ(requests[2].path, "/v1/ai/compose");
    EXPECT_EQ(requests[2].body, R"({"content":"Long draft","instruction":"Make it shorter",)"
                                R"("provider":{"mode":"personal","provider":"anthropic","api_key":"sk-ant-123"}})");
    EXPECT_EQ(requests[3].body, R"({"content":"Long draft","instruction":"Make it shorter"})");
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Accept"), "text/event-stream");
    }
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer ai-1");
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer ai-2");
}

TEST_F(IntelligenceApiTest, SendsNothingUntilTheReaderAsks)
{
    answer("/v1/ai/rewrite", 200, kAnswer, "text/event-stream");

    auto events = api.improveWriting("ai-1", cancel, std::nullopt, "Draft");
    QCoreApplication::processEvents();

    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(await(readAll(std::move(events))).size(), 4);
}

struct Refusal {
    std::string name;
    int status;
    std::string body;
    std::string type;
    std::string text;
};

class IntelligenceRefusals : public IntelligenceApiTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(IntelligenceRefusals, RaiseApiExceptionsWithoutAnyEvent)
{
    const auto& refusal = GetParam();
    answer("/v1/ai/rewrite", refusal.status, refusal.body, refusal.type);
    QList<SseEvent> events;
    try {
        await(testing::readInto(api.improveWriting("ai-1", cancel, std::nullopt, "Draft"), &events));
        FAIL() << "no ApiException";
    } catch (const ApiException& failure) {
        EXPECT_EQ(failure.text().toStdString(), refusal.text);
    }
    EXPECT_TRUE(events.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, IntelligenceRefusals,
    ::testing::Values(Refusal{"envelope", 402,
                              R"({"error":{"code":"insufficient_credits","message":"You are out of credits."}})",
                              "application/json", "ApiException(insufficient_credits): You are out of credits."},
                      Refusal{"htmlGateway", 502, "<html><body>Bad gateway</body></html>", "text/html",
                              "ApiException(provider_error): The AI request failed."},
                      Refusal{"messageOnly", 401, R"({"error":{"message":"Token expired."}})", "application/json",
                              "ApiException(provider_error): Token expired."},
                      Refusal{"successButNot200", 202, kAnswer, "text/event-stream",
                              "ApiException(provider_error): The AI request failed."}),
    [](const auto& info) { return info.param.name; });

std::vector<QByteArray> deltas(int count)
{
    std::vector<QByteArray> pieces{"event: started\ndata: {}\n\n"};
    for (int i = 1; i <= count; ++i) {
        pieces.push_back("event: delta\ndata: {\"text\":\"w" + QByteArray::number(i) + " \"}\n\n");
    }
    pieces.push_back("event: completed\ndata: {}\n\n");
    return pieces;
}

TEST(IntelligenceApiStream, HandsOutTheFirstWordsBeforeTheLastArrive)
{
    const auto server = RawHttpServer::trickling(deltas(3), 50ms, "text/event-stream");
    IntelligenceApi api(std::make_shared<HttpClient>(), server->url(QString()));
    auto cancel = std::make_shared<AbortHandle>();

    const auto reading = [](QCoro::AsyncGenerator<SseEvent> stream, RawHttpServer* server) -> QCoro::Task<QString> {
        QString text;
        QCORO_FOREACH(const SseEvent& event, stream) {
            if (const auto* delta = std::get_if<SseDelta>(&event)) {
                if (text.isEmpty()) {
                    // The server holds its last event until the first word is here.
                    EXPECT_FALSE(server->lastPieceSent());
                    server->releaseLastPiece();
                }
                text += delta->text;
            }
        }
        co_return text;
    };
    EXPECT_EQ(await(reading(api.improveWriting("ai-1", cancel, std::nullopt, "Draft"), server.get())),
              "w1 w2 w3 ");
}

TEST(IntelligenceApiStream, ACancelStopsTheRequestAndEndsTheStreamAsCancelled)
{
    const auto server = RawHttpServer::trickling(deltas(1000), 20ms, "text/event-stream");
    IntelligenceApi api(std::make_shared<HttpClient>(), server->url(QString()));
    auto cancel = std::make_shared<AbortHandle>();

    EXPECT_THROW(await(readAll(api.compose("ai-1", cancel, "Shorter", std::nullopt, "Draft"), 2, [cancel] { cancel->abort(); })),
                 RequestCancelled);
    EXPECT_TRUE(server->waitUntilClientLeft(10s));
}

TEST(IntelligenceApiStream, AStreamThatFallsSilentEndsWithAnError)
{
    // The last event never comes.
    const auto server = RawHttpServer::trickling(deltas(1), 10ms, "text/event-stream");
    IntelligenceApi api(std::make_shared<HttpClient>(), server->url(QString()), 300ms);
    auto cancel = std::make_shared<AbortHandle>();

    EXPECT_THROW(await(readAll(api.improveWriting("ai-1", cancel, std::nullopt, "Draft"))), NetworkException);
}

} // namespace
} // namespace ostrel
