#include "core/errors/gmail_api_exception.h"
#include "core/errors/google_auth_exception.h"
#include "core/errors/json_nesting_exception.h"
#include "core/errors/json_type_exception.h"
#include "features/mail/data/gmail/gmail_api.h"
#include "features/mail/data/gmail/gmail_history_expired.h"
#include "support/await.h"
#include "support/test_tokens.h"
#include "support/wire_case.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::CannedResponse;
using testing::discardResult;
using testing::RecordingHttpServer;
using Case = testing::WireCase<GmailApi>;

const std::string kBase = "/gmail/v1/users/me";

class GmailApiTest : public ::testing::Test {
protected:
    RecordingHttpServer server;
    testing::CountingTokens tokens;
    GmailApi api{std::make_shared<HttpClient>(), tokens.function(), server.origin()};
};

class GmailApiWire : public GmailApiTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GmailApiWire, SendsTheRequestOfEachOperation)
{
    const auto& wire = GetParam();
    const auto path = wire.target.substr(0, wire.target.find('?'));
    server.replyJson(wire.method, path, "{}");

    await(wire.call(&api));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    testing::expectWire(requests[0], wire.method, wire.target, wire.body);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, GmailApiWire,
    ::testing::Values(
        Case{"profile", [](GmailApi* api) { return discardResult(api->getProfile()); }, "GET", kBase + "/profile", ""},
        Case{"listMessageIds", [](GmailApi* api) { return discardResult(api->listMessageIds()); }, "GET",
             kBase + "/messages?maxResults=50&labelIds=INBOX", ""},
        Case{"getMessageFull", [](GmailApi* api) { return discardResult(api->getMessageFull("18c2f0a")); }, "GET",
             kBase + "/messages/18c2f0a?format=full", ""},
        Case{"getAttachment",
             [](GmailApi* api) { return discardResult(api->getAttachment("18c2f0a", "ANGjdJ_x-9")); }, "GET",
             kBase + "/messages/18c2f0a/attachments/ANGjdJ_x-9", ""},
        Case{"modifyBoth", [](GmailApi* api) { return api->modifyLabels("m1", {"SPAM"}, {"INBOX", "UNREAD"}); },
             "POST", kBase + "/messages/m1/modify", R"({"addLabelIds":["SPAM"],"removeLabelIds":["INBOX","UNREAD"]})"},
        Case{"modifyAddOnly", [](GmailApi* api) { return api->modifyLabels("m1", {"INBOX"}, {}); }, "POST",
             kBase + "/messages/m1/modify", R"({"addLabelIds":["INBOX"]})"},
        Case{"modifyRemoveOnly", [](GmailApi* api) { return api->modifyLabels("m1", {}, {"STARRED"}); }, "POST",
             kBase + "/messages/m1/modify", R"({"removeLabelIds":["STARRED"]})"},
        Case{"trash", [](GmailApi* api) { return api->trash("m1"); }, "POST", kBase + "/messages/m1/trash", ""},
        Case{"untrash", [](GmailApi* api) { return api->untrash("m1"); }, "POST", kBase + "/messages/m1/untrash", ""},
        Case{"sendInThread", [](GmailApi* api) { return api->sendRaw("RnJvbTo=", QStringLiteral("t9")); }, "POST",
             kBase + "/messages/send", R"({"raw":"RnJvbTo=","threadId":"t9"})"},
        Case{"sendFresh", [](GmailApi* api) { return api->sendRaw("RnJvbTo=", std::nullopt); }, "POST",
             kBase + "/messages/send", R"({"raw":"RnJvbTo="})"},
        Case{"listHistory", [](GmailApi* api) { return discardResult(api->listHistory("4711")); }, "GET",
             kBase + "/history?startHistoryId=4711", ""},
        Case{"listHistoryLaterPage",
             [](GmailApi* api) { return discardResult(api->listHistory("4711", QStringLiteral("p2"))); }, "GET",
             kBase + "/history?startHistoryId=4711&pageToken=p2", ""}),
    testing::wireCaseName<GmailApi>);

// A redirect would carry the bearer token to the address it names: it is a
// failure with its status, and the other server sees nothing.
TEST_F(GmailApiTest, ARedirectIsAFailureWithItsStatusAndTheTokenStaysHome)
{
    RecordingHttpServer elsewhere;
    elsewhere.replyJson("GET", kBase + "/profile", "{}");
    elsewhere.replyJson("POST", kBase + "/messages/m1/trash", "{}");
    server.reply("GET", kBase + "/profile", {.status = 302, .location = elsewhere.address(kBase + "/profile")});
    server.reply("POST", kBase + "/messages/m1/trash",
                 {.status = 307, .location = elsewhere.address(kBase + "/messages/m1/trash")});

    try {
        await(api.getProfile());
        ADD_FAILURE() << "a redirect was followed";
    } catch (const GmailApiException& failure) {
        EXPECT_EQ(failure.status(), 302);
    }
    EXPECT_THROW(await(api.trash("m1")), GmailApiException);

    EXPECT_EQ(server.requests().size(), 2U);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(GmailApiTest, AsksForTheTokenBeforeEveryRequest)
{
    server.replyJson("GET", kBase + "/profile", "{}");

    await(api.getProfile());
    await(api.getProfile());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
}

TEST_F(GmailApiTest, ATokenFailureSendsNothing)
{
    const auto failingToken = []() -> QCoro::Task<QString> {
        throw GoogleAuthException("No stored credentials for a@b.c. Reconnect the account.");
        co_return QString();
    };
    GmailApi failing(std::make_shared<HttpClient>(), failingToken, server.origin());

    EXPECT_THROW(await(failing.getProfile()), GoogleAuthException);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(GmailApiTest, ListsMessageIdsInResponseOrder)
{
    server.replyJson("GET", kBase + "/messages",
                     R"({"messages":[{"id":"c","threadId":"t"},{"id":"a","threadId":"t"}],"nextPageToken":"x"})");

    EXPECT_EQ(await(api.listMessageIds()).messages, QStringList({"c", "a"}));
}

TEST_F(GmailApiTest, AnEmptyMailboxListsNoIds)
{
    server.replyJson("GET", kBase + "/messages", R"({"resultSizeEstimate":0})");

    EXPECT_TRUE(await(api.listMessageIds()).messages.isEmpty());
}

TEST_F(GmailApiTest, HistoryWithoutRecordsOrIdKeepsTheStartId)
{
    server.replyJson("GET", kBase + "/history", "{}");

    const auto page = await(api.listHistory("4711"));

    EXPECT_TRUE(page.history.isEmpty());
    EXPECT_EQ(page.historyId, "4711");
}

TEST_F(GmailApiTest, HistoryNotFoundMeansExpiredWhateverTheBodySays)
{
    server.reply("GET", kBase + "/history", {.status = 404, .body = R"({"error":{"code":404,"message":"Not Found"}})"});

    EXPECT_THROW(await(api.listHistory("1")), GmailHistoryExpired);
}

TEST_F(GmailApiTest, OtherHistoryFailuresAreApiErrors)
{
    server.reply("GET", kBase + "/history", {.status = 500, .body = ""});

    EXPECT_THROW(await(api.listHistory("1")), GmailApiException);
}

TEST_F(GmailApiTest, ANotFoundMessageIsAnApiErrorNotAnExpiry)
{
    server.reply("GET", kBase + "/messages/gone",
                 {.status = 404, .body = R"({"error":{"message":"Requested entity was not found."}})"});

    try {
        await(api.getMessageFull("gone"));
        FAIL() << "no exception";
    } catch (const GmailApiException& error) {
        EXPECT_STREQ(error.what(), "GmailApiException(404): Requested entity was not found.");
    }
}

struct FailureCase {
    std::string name;
    CannedResponse response;
    const char* text;
};

class GmailApiFailure : public GmailApiTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(GmailApiFailure, RaisesTheStatusAndTheServersMessage)
{
    server.reply("POST", kBase + "/messages/m1/trash", GetParam().response);

    try {
        await(api.trash("m1"));
        FAIL() << "no exception";
    } catch (const GmailApiException& error) {
        EXPECT_STREQ(error.what(), GetParam().text);
        EXPECT_EQ(error.status(), GetParam().response.status);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, GmailApiFailure,
    ::testing::Values(
        FailureCase{"unauthorized",
                    {.status = 401, .body = R"({"error":{"code":401,"message":"Invalid Credentials"}})"},
                    "GmailApiException(401): Invalid Credentials"},
        FailureCase{"noMessage", {.status = 403, .body = R"({"error":{"code":403}})"},
                    "GmailApiException(403): Gmail request failed"},
        FailureCase{"htmlBody", {.status = 502, .body = "<html>Bad Gateway</html>", .contentType = "text/html"},
                    "GmailApiException(502): Gmail request failed"},
        FailureCase{"notModified", {.status = 304, .body = ""}, "GmailApiException(304): Gmail request failed"},
        FailureCase{"nestedTooDeep", {.status = 500, .body = R"({"error":)" + std::string(80000, '[')},
                    "GmailApiException(500): Gmail request failed"}),
    [](const auto& info) { return info.param.name; });

TEST_F(GmailApiTest, SuccessWithoutABodyIsAnEmptyObject)
{
    server.reply("GET", kBase + "/profile", {.status = 204});

    EXPECT_TRUE(await(api.getProfile()).isEmpty());
}

TEST_F(GmailApiTest, SuccessWithABodyThatIsNotAnObjectIsATypeError)
{
    server.reply("GET", kBase + "/profile", {.status = 200, .body = "[1,2]"});

    EXPECT_THROW(await(api.getProfile()), JsonTypeException);
}

TEST_F(GmailApiTest, SuccessNestedTooDeepIsRefusedNamingTheAnswer)
{
    server.reply("GET", kBase + "/profile", {.status = 200, .body = R"({"a":)" + std::string(80000, '[')});

    try {
        await(api.getProfile());
        FAIL() << "no exception";
    } catch (const JsonNestingException& error) {
        EXPECT_EQ(error.text(), "JsonTypeException: Gmail response is nested more than 64 levels deep");
    }
}

} // namespace
} // namespace ostrel
