/*
 * Checks GraphApi end to end over real HTTP: a local server hands out prepared replies and records
 * what arrives, so the tests judge both the exact requests and the results or exceptions made from
 * the replies. A test first registers its replies by method and path, then awaits the call, and
 * last reads the recorded requests. Replies for the same method and path are given out in the
 * order they were registered, which is how the delta tests build a chain of pages. The wire cases
 * cover one request per operation; the delta tests cover following links, stopping, expiry and
 * refusing links.
 */
#include "core/errors/graph_api_exception.h"
#include "core/errors/json_type_exception.h"
#include "core/errors/ostrel_exception.h"
#include "features/mail/data/graph/graph_api.h"
#include "features/mail/data/graph/graph_delta_expired.h"
#include "support/await.h"
#include "support/test_tokens.h"
#include "support/wire_case.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::discardResult;
using testing::RecordingHttpServer;
using Case = testing::WireCase<GraphApi>;

// Path without its query, because replies are registered by path alone. The tests add the query
// when they build a link or an expected target.
const std::string kInboxDelta = "/v1.0/me/mailFolders/inbox/messages/delta";

class GraphApiTest : public ::testing::Test {
protected:
    // The order of these members matters: they are initialized from top to bottom, and api takes
    // its token function from tokens and its base address from server. Moving api up would read
    // members that do not exist yet.
    RecordingHttpServer server;
    testing::CountingTokens tokens;
    GraphApi api{std::make_shared<HttpClient>(), tokens.function(), server.origin()};

    // Collects path and query of each request in order of arrival, with the percent-encoding as it
    // was sent. Comparing the whole list therefore also catches extra, missing or reordered
    // requests.
    std::vector<std::string> targets() const
    {
        std::vector<std::string> list;
        for (const auto& request : server.requests()) {
            list.push_back(request.target);
        }
        return list;
    }
};

// Each parameter runs with a new fixture, so one case does not see the requests of another.
class GraphApiWire : public GraphApiTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GraphApiWire, SendsTheRequestOfEachOperation)
{
    const auto& wire = GetParam();
    // Without a '?' find gives npos and substr keeps the whole target. With one,
    // "/v1.0/me/mailFolders?$top=50" is cut to "/v1.0/me/mailFolders".
    const auto path = wire.target.substr(0, wire.target.find('?'));
    // One body serves all the cases: createAnswerDraft needs the id, and the list operations read
    // an object without "value" as an empty list.
    server.replyJson(wire.method, path, R"({"id":"draft-1"})");

    await(wire.call(&api));

    const auto requests = server.requests();
    // Has to be an ASSERT, because the lines below index the first request and would read past the
    // end of an empty list.
    ASSERT_EQ(requests.size(), 1U);
    testing::expectWire(requests[0], wire.method, wire.target, wire.body);
    // Ids that survive a move to another folder.
    EXPECT_EQ(requests[0].header("Prefer"), R"(IdType="ImmutableId")");
}

// The lambdas take the api as a parameter because the cases are built before a fixture exists.
// discardResult brings calls that return something to the same task type as those that return
// nothing. The first id ends in '=' to show that ids are escaped as a path segment: "AAMkAGI2=" is
// sent as "AAMkAGI2%3D". An empty last field means that no body is expected.
INSTANTIATE_TEST_SUITE_P(
    Operations, GraphApiWire,
    ::testing::Values(
        Case{"getMessage", [](GraphApi* api) { return discardResult(api->getMessage("AAMkAGI2=")); }, "GET",
             "/v1.0/me/messages/AAMkAGI2%3D", ""},
        Case{"listAttachments", [](GraphApi* api) { return discardResult(api->listAttachments("m1")); }, "GET",
             "/v1.0/me/messages/m1/attachments?$select=id,name,contentType,size", ""},
        Case{"getAttachment", [](GraphApi* api) { return discardResult(api->getAttachment("m1", "a-1")); }, "GET",
             "/v1.0/me/messages/m1/attachments/a-1", ""},
        Case{"flag", [](GraphApi* api) { return api->updateFlag("m1", true); }, "PATCH", "/v1.0/me/messages/m1",
             R"({"flag":{"flagStatus":"flagged"}})"},
        Case{"unflag", [](GraphApi* api) { return api->updateFlag("m1", false); }, "PATCH", "/v1.0/me/messages/m1",
             R"({"flag":{"flagStatus":"notFlagged"}})"},
        Case{"read", [](GraphApi* api) { return api->updateIsRead("m1", true); }, "PATCH", "/v1.0/me/messages/m1",
             R"({"isRead":true})"},
        Case{"unread", [](GraphApi* api) { return api->updateIsRead("m1", false); }, "PATCH", "/v1.0/me/messages/m1",
             R"({"isRead":false})"},
        Case{"move", [](GraphApi* api) { return api->move("m1", "junkemail"); }, "POST", "/v1.0/me/messages/m1/move",
             R"({"destinationId":"junkemail"})"},
        Case{"listMailFolders", [](GraphApi* api) { return discardResult(api->listMailFolders()); }, "GET",
             "/v1.0/me/mailFolders?$top=50", ""},
        Case{"createReplyAll", [](GraphApi* api) { return discardResult(api->createAnswerDraft("m1", "createReplyAll")); },
             "POST", "/v1.0/me/messages/m1/createReplyAll", ""},
        Case{"updateDraft", [](GraphApi* api) { return api->updateDraft("d1", R"({"subject":"s","body":{}})"); },
             "PATCH", "/v1.0/me/messages/d1", R"({"subject":"s","body":{}})"},
        Case{"addDraftAttachment", [](GraphApi* api) { return api->addDraftAttachment("d1", R"({"name":"a"})"); },
             "POST", "/v1.0/me/messages/d1/attachments", R"({"name":"a"})"},
        Case{"sendDraft", [](GraphApi* api) { return api->sendDraft("d1"); }, "POST", "/v1.0/me/messages/d1/send", ""},
        Case{"sendMail", [](GraphApi* api) { return api->sendMail(R"({"message":{}})"); }, "POST", "/v1.0/me/sendMail",
             R"({"message":{}})"}),
    testing::wireCaseName<GraphApi>);

TEST_F(GraphApiTest, ReturnsTheCreatedDraftsId)
{
    server.replyJson("POST", "/v1.0/me/messages/m1/createForward", R"({"id":"AAMkDraft=","isDraft":true})");

    EXPECT_EQ(await(api.createAnswerDraft("m1", "createForward")), "AAMkDraft=");
}

TEST_F(GraphApiTest, ACreatedDraftWithoutIdIsATypeError)
{
    // The id is all that createAnswerDraft returns, and the draft's later requests put it in their
    // path. A reply without it must fail here and not pass on an empty id.
    server.replyJson("POST", "/v1.0/me/messages/m1/createReply", R"({"isDraft":true})");

    EXPECT_THROW(await(api.createAnswerDraft("m1", "createReply")), JsonTypeException);
}

TEST_F(GraphApiTest, AcceptedAndNoContentAnswersWithoutBodyAreSuccess)
{
    // An empty body is not a JSON document, so these operations have to take success from the
    // status and not from a parsed reply.
    server.reply("POST", "/v1.0/me/sendMail", {.status = 202});
    server.reply("POST", "/v1.0/me/messages/d1/send", {.status = 204});

    await(api.sendMail("{}"));
    await(api.sendDraft("d1"));

    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(GraphApiTest, FailuresCarryTheStatusAndTheServersMessage)
{
    // The text after the status comes from error.message when the body is Graph's JSON error. The
    // second reply is plain text, so the fixed wording "Graph request failed" takes its place and
    // the body is not shown.
    server.reply("POST", "/v1.0/me/messages/m1/move",
                 {.status = 400, .body = R"({"error":{"code":"ErrorInvalidIdMalformed","message":"Id is malformed."}})"});
    server.reply("GET", "/v1.0/me/messages/m2", {.status = 503, .body = "Service Unavailable", .contentType = "text/plain"});

    try {
        await(api.move("m1", "x"));
        // FAIL leaves the test at once, so the second half runs only if the first call threw. An
        // exception of another type is not caught here and fails the test as well.
        FAIL() << "no exception";
    } catch (const GraphApiException& error) {
        EXPECT_STREQ(error.what(), "GraphApiException(400): Id is malformed.");
    }
    try {
        await(api.getMessage("m2"));
        FAIL() << "no exception";
    } catch (const GraphApiException& error) {
        EXPECT_STREQ(error.what(), "GraphApiException(503): Graph request failed");
    }
}

TEST_F(GraphApiTest, ListsWithoutValueAreEmpty)
{
    // A reply that lacks the "value" array counts as a list with nothing in it, not as a type
    // error.
    server.replyJson("GET", "/v1.0/me/messages/m1/attachments", "{}");

    EXPECT_TRUE(await(api.listAttachments("m1")).isEmpty());
}

// --- delta ------------------------------------------------------------------

TEST_F(GraphApiTest, DeltaFollowsEveryPageAndReturnsTheLastDeltaLink)
{
    const auto page2 = server.address(kInboxDelta + "?$skiptoken=p2%3D%3D");
    const auto page3 = server.address(kInboxDelta + "?$skiptoken=p3");
    const auto next = server.address(kInboxDelta + "?$deltatoken=final");
    // All three pages share one path and differ only in their query, so the replies are used up in
    // this order. The entry "gone" has a subject too, yet "@removed" alone decides that it counts
    // as removed.
    server.replyJson("GET", kInboxDelta,
                     R"({"value":[{"id":"a","subject":"A"},{"id":"gone","@removed":{"reason":"deleted"},"subject":"X"}],)"
                     R"("@odata.nextLink":")" + page2 + R"("})");
    server.replyJson("GET", kInboxDelta, R"({"value":[{"id":"b"}],"@odata.nextLink":")" + page3 + R"("})");
    server.replyJson("GET", kInboxDelta,
                     R"({"value":[{"id":"c"},{"id":"gone2","@removed":{"reason":"changed"}}],"@odata.deltaLink":")" + next + R"("})");

    const auto delta = await(api.delta(std::nullopt));

    // Only the first address is built by the api, with $select=id. The later ones are the links as
    // Graph sent them: nothing is added, and "p2%3D%3D" is not decoded.
    EXPECT_EQ(targets(), (std::vector<std::string>{kInboxDelta + "?$select=id", kInboxDelta + "?$skiptoken=p2%3D%3D",
                                                   kInboxDelta + "?$skiptoken=p3"}));
    // Ids are gathered over all pages in page order. Both removal reasons, "deleted" and
    // "changed", end up in the same list.
    EXPECT_EQ(delta.changedIds, QStringList({"a", "b", "c"}));
    EXPECT_EQ(delta.removed, QStringList({"gone", "gone2"}));
    EXPECT_EQ(delta.deltaLink.toStdString(), next);
    const auto requests = server.requests();
    // The numbers rise with each request, so the token is asked for again on every page and not
    // once per call; a long delta can thus go on with a renewed token. The Prefer header has to be
    // on each page as well, or the ids of one delta could be of two kinds.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].header("Authorization"), "Bearer token-" + std::to_string(i + 1));
        EXPECT_EQ(requests[i].header("Prefer"), R"(IdType="ImmutableId")");
    }
}

TEST_F(GraphApiTest, AStoredDeltaLinkIsRequestedExactlyAsGiven)
{
    const std::string path = "/v1.0/me/mailFolders('inbox')/messages/delta";
    // The escapes are the point of this value: a link that was decoded and rebuilt could turn
    // "%2B" into a bare '+', which many servers read as a space, and the token would no longer
    // match.
    const std::string query = "?$deltatoken=LztZ%2Bw9K_x-Q%3D%3D";
    const auto next = server.address(path + "?$deltatoken=next");
    server.replyJson("GET", path, R"({"value":[],"@odata.deltaLink":")" + next + R"("})");

    const auto delta = await(api.delta(QString::fromStdString(server.address(path + query))));

    // No $select=id is added here, unlike on a first call.
    EXPECT_EQ(targets(), std::vector<std::string>{path + query});
    EXPECT_EQ(delta.deltaLink.toStdString(), next);
}

TEST_F(GraphApiTest, APageWithoutEitherLinkEndsTheCallAtTheAddressJustRequested)
{
    server.replyJson("GET", kInboxDelta, R"({"value":[{"id":"a"}]})");

    const auto delta = await(api.delta(std::nullopt));

    // With neither a next nor a delta link, the address of the last request is returned, so the
    // caller still has a link to store and asks for the same page next time.
    EXPECT_EQ(delta.deltaLink.toStdString(), server.address(kInboxDelta + "?$select=id"));
    EXPECT_EQ(delta.changedIds, QStringList{"a"});
}

TEST_F(GraphApiTest, GoneOnALaterPageExpiresTheWholeCall)
{
    server.replyJson("GET", kInboxDelta,
                     R"({"value":[{"id":"a"}],"@odata.nextLink":")" + server.address(kInboxDelta + "?$skiptoken=2") + R"("})");
    // The first page was read well, but its id "a" is lost with the exception: a delta is returned
    // whole or not at all. The 410 is what sets this apart from the 404 further down, which stays
    // an ordinary API error.
    server.reply("GET", kInboxDelta, {.status = 410, .body = R"({"error":{"code":"SyncStateNotFound","message":"Gone"}})"});

    EXPECT_THROW(await(api.delta(std::nullopt)), GraphDeltaExpired);
    EXPECT_EQ(server.requests().size(), 2U);
}

TEST_F(GraphApiTest, ARepeatedNextLinkFailsTheCall)
{
    // Request 1 asks for $select=id and is told to go to page 2; request 2 asks for page 2 and is
    // told page 2 again. The repeat is noticed before a third request, hence the count of two
    // below.
    const auto page2 = server.address(kInboxDelta + "?$skiptoken=2");
    server.replyJson("GET", kInboxDelta, R"({"value":[{"id":"a"}],"@odata.nextLink":")" + page2 + R"("})");
    // The last reply repeats: page 2 names itself as the next page.
    server.replyJson("GET", kInboxDelta, R"({"value":[{"id":"b"}],"@odata.nextLink":")" + page2 + R"("})");

    try {
        await(api.delta(std::nullopt));
        // ADD_FAILURE records the failure and goes on, so the number of requests is still checked
        // after the loop was missed.
        ADD_FAILURE() << "a looping delta was accepted";
    } catch (const OstrelException& failure) {
        EXPECT_EQ(failure.text(), "Microsoft Graph sent the same page link twice; the sync was stopped.");
    }
    EXPECT_EQ(server.requests().size(), 2U);
}

// A long delta is read in bounded steps: the next pass goes on from the page
// where this one stopped.
TEST_F(GraphApiTest, ADeltaLongerThanOneCallStopsAtItsNextPage)
{
    // Must match the page limit inside GraphApi; a change there needs the same change here.
    constexpr int kPagesPerCall = 100;
    // Reply n carries id "mn" and links to skiptoken n+1. One reply more than the limit is
    // registered, so a call that read too far would get a fresh page 101 and show up in the counts
    // below.
    for (int page = 1; page <= kPagesPerCall + 1; ++page) {
        const auto next = server.address(kInboxDelta + "?$skiptoken=" + std::to_string(page + 1));
        server.replyJson("GET", kInboxDelta,
                         R"({"value":[{"id":"m)" + std::to_string(page) + R"("}],"@odata.nextLink":")" + next + R"("})");
    }

    const auto delta = await(api.delta(std::nullopt));

    EXPECT_EQ(server.requests().size(), std::size_t(kPagesPerCall));
    EXPECT_EQ(delta.changedIds.size(), kPagesPerCall);
    // Request 1 has no skiptoken and request 100 asks for skiptoken=100, whose reply names 101.
    // That unread next link is returned in the place of a delta link, so a caller can store it the
    // same way and nothing is skipped.
    EXPECT_EQ(delta.deltaLink.toStdString(),
              server.address(kInboxDelta + "?$skiptoken=" + std::to_string(kPagesPerCall + 1)));
}

// Links from Graph are requested with the token: only on Graph's own origin.
TEST_F(GraphApiTest, ALinkOutsideGraphsOwnOriginFailsTheCallAndIsNeverRequested)
{
    // A real second server, so that a request sent to it by mistake is recorded and can be checked
    // at the end.
    RecordingHttpServer elsewhere;
    elsewhere.replyJson("GET", kInboxDelta, R"({"value":[]})");
    const auto origin = server.origin();
    // Each link misses the origin in its own way: another port, for both kinds of link, another
    // scheme on the same port, a user and password before the right host, and no origin at all.
    // The delta link is in the list because it is refused when it arrives, not when a later call
    // uses it.
    const std::vector<std::pair<std::string, std::string>> links{
        {"@odata.nextLink", elsewhere.address(kInboxDelta + "?$skiptoken=2")},
        {"@odata.deltaLink", elsewhere.address(kInboxDelta + "?$deltatoken=3")},
        {"@odata.nextLink", "https://127.0.0.1:" + std::to_string(origin.port()) + kInboxDelta},
        {"@odata.nextLink", "http://user:pw@127.0.0.1:" + std::to_string(origin.port()) + kInboxDelta},
        {"@odata.nextLink", kInboxDelta + "?$skiptoken=relative"},
    };
    for (const auto& [key, link] : links) {
        SCOPED_TRACE(link);
        server.replyJson("GET", kInboxDelta, R"({"value":[{"id":"a"}],")" + key + R"(":")" + link + R"("})");

        EXPECT_THROW(await(api.delta(std::nullopt)), OstrelException);
    }

    // One request per link, the first page each time: the refusal comes before the link is
    // followed.
    EXPECT_EQ(server.requests().size(), links.size());
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(GraphApiTest, OtherDeltaFailuresAreApiErrors)
{
    // Only the status differs in kind from the expiry test: a 404 does not tell the caller to
    // start a new delta.
    server.reply("GET", kInboxDelta, {.status = 404, .body = R"({"error":{"message":"Not found"}})"});

    EXPECT_THROW(await(api.delta(std::nullopt)), GraphApiException);
}

} // namespace
} // namespace ostrel
