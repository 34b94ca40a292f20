/*
 * Checks GraphProvider with a real GraphApi beneath it, so each test sees the action asked of the
 * provider at the top and the HTTP requests at the bottom. The sync tests pass in a stored cursor
 * and compare the whole SyncResult: new link, ids, and the flags that tell the caller to start
 * over or to rename its stored ids. The reading tests cover follow-up requests and how errors are
 * mapped. The sending tests cover the choice between one sendMail request and a draft that is
 * created, updated, given its attachments and sent, and the removal of that draft after a failure.
 */
#include "core/errors/graph_api_exception.h"
#include "core/errors/json_type_exception.h"
#include "features/mail/data/graph/graph_codec.h"
#include "features/mail/data/graph/graph_provider.h"
#include "features/mail/domain/message_not_found.h"
#include "support/await.h"
#include "support/test_tokens.h"
#include "support/wire_case.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::RecordingHttpServer;

// Where a sync without a usable link begins. Links from the server in the tests below spell the
// folder as mailFolders('inbox') instead, so a followed link can be told from a fresh start.
const std::string kInboxDelta = "/v1.0/me/mailFolders/inbox/messages/delta";
// The opening of an attachment's JSON, left unclosed; the expected lines add the name, the bytes
// and the closing brace.
const std::string kFile = R"({"@odata.type":"#microsoft.graph.fileAttachment",)";
using Lines = std::vector<std::string>;

// The provider is declared last because its initializer uses the server and the tokens. It owns
// its GraphApi, so the tests can look at the requests only through the server.
class GraphProviderTest : public ::testing::Test {
protected:
    RecordingHttpServer server;
    testing::CountingTokens tokens;
    GraphProvider provider{std::make_unique<GraphApi>(std::make_shared<HttpClient>(), tokens.function(), server.origin())};

    // "METHOD target" and, when there is one, " <body>" per request.
    Lines wire() const
    {
        Lines lines;
        for (const auto& request : server.requests()) {
            // The inner parentheses are needed, since ?: binds more weakly than +. A request
            // without a body ends right after its target, with no trailing space.
            lines.push_back(request.method + ' ' + request.target + (request.body.empty() ? "" : ' ' + request.body));
        }
        return lines;
    }
};

// The cursor as the provider writes it now. The "ids" entry records that the delta was begun with
// immutable ids; a cursor that has the link but not this entry is treated as an old one, as a test
// below shows.
SyncCursorData deltaCursor(const std::string& link)
{
    return SyncCursorData(
        {{QStringLiteral("deltaLink"), QString::fromStdString(link)}, {QStringLiteral("ids"), QStringLiteral("immutable")}});
}

// --- sync -------------------------------------------------------------------

TEST_F(GraphProviderTest, TheFirstSyncReadsTheInboxDeltaAndKeepsAnAbsoluteLink)
{
    const auto next = server.address("/v1.0/me/mailFolders('inbox')/messages/delta?$deltatoken=abc");
    server.replyJson("GET", kInboxDelta,
                     R"({"value":[{"id":"m1","subject":"a"},{"id":"m0","@removed":{"reason":"deleted"}},{"id":"m2"}],)"
                     R"("@odata.deltaLink":")" + next + R"("})");

    const auto result = await(provider.synchronize({}));

    // The first request uses the built-in address, as an empty cursor has no link.
    EXPECT_EQ(wire(), Lines{"GET " + kInboxDelta + "?$select=id"});
    // Graph reports a message moved out of the inbox as removed from it.
    EXPECT_EQ(result, (SyncResult{.cursor = deltaCursor(next), .newIds = {"m1", "m2"}, .leftInboxIds = {"m0"}}));
}

TEST_F(GraphProviderTest, ALaterSyncFollowsTheStoredLink)
{
    const std::string path = "/v1.0/me/mailFolders('inbox')/messages/delta";
    const auto next = server.address(path + "?$deltatoken=def");
    server.replyJson("GET", path, R"({"value":[],"@odata.deltaLink":")" + next + R"("})");

    // The cursor has both entries, so its link is requested as it stands, without $select=id.
    const auto result = await(provider.synchronize(deltaCursor(server.address(path + "?$deltatoken=abc"))));

    EXPECT_EQ(wire(), Lines{"GET " + path + "?$deltatoken=abc"});
    // Even with no changes the cursor moves on to the new link. No ids and no flags are set.
    EXPECT_EQ(result, SyncResult{.cursor = deltaCursor(next)});
}

// A damaged stored link starts a new delta instead of stopping the account
// for good; nothing is requested with it. Immutable ids stay valid.
TEST_F(GraphProviderTest, AStoredLinkThatIsNotAbsoluteOnGraphsOwnAddressResetsTheDelta)
{
    // A bare path, a bare token and a full link on another host. None of them raises an exception:
    // the caller gets a reset with an empty cursor, and its next sync then starts from the
    // beginning.
    for (const std::string link : {"/v1.0/me/mailFolders/inbox/messages/delta?$deltatoken=abc", "deltatoken=abc",
                                   "https://elsewhere.example/v1.0/me/mailFolders/inbox/messages/delta"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(await(provider.synchronize(deltaCursor(link))), (SyncResult{.reset = true, .idsStayValid = true}));
    }
    EXPECT_TRUE(server.requests().empty());
}

// A delta from before immutable ids were asked for: its messages are stored
// under ids that change on every move. The inbox is listed again from a new
// delta, and the stored messages are to be renamed first.
TEST_F(GraphProviderTest, ADeltaFromBeforeImmutableIdsListsTheInboxAgainAndAsksForTheStoredMessagesToBeRenamed)
{
    const std::string path = "/v1.0/me/mailFolders('inbox')/messages/delta";
    const auto next = server.address(path + "?$deltatoken=new");
    server.replyJson("GET", kInboxDelta, R"({"value":[{"id":"i1"}],"@odata.deltaLink":")" + next + R"("})");
    // Only the link, without the "ids" entry: this is how such an older cursor is recognized,
    // although the link itself is well formed.
    const SyncCursorData before({{QStringLiteral("deltaLink"), QString::fromStdString(server.address(path + "?$deltatoken=old"))}});

    const auto result = await(provider.synchronize(before));

    // The old link is not requested, since it would go on with the old kind of ids.
    EXPECT_EQ(wire(), Lines{"GET " + kInboxDelta + "?$select=id"});
    // This is not a reset: the sync already carries a new cursor and the inbox ids.
    // storedIdsRenamed tells the caller to translate its stored ids, or "i1" would look like a new
    // message next to its old copy.
    EXPECT_EQ(result, (SyncResult{.cursor = deltaCursor(next), .newIds = {"i1"}, .storedIdsRenamed = true}));
}

// Graph translates at most a thousand ids a request; an id it reports an
// error for keeps its name.
TEST_F(GraphProviderTest, RenamedIdsTranslatesTheStoredIdsAThousandAtATime)
{
    // One reply serves both requests, because the last reply repeats. The second batch therefore
    // brings m0 and m1 again, which leaves the merged result unchanged.
    server.replyJson("POST", "/v1.0/me/translateExchangeIds",
                     R"({"value":[{"sourceId":"m0","targetId":"i0"},)"
                     R"({"sourceId":"m1","errorDetails":{"code":"ErrorInvalidIdMalformed","message":"Id is malformed."}}]})");
    // 1001 is the smallest count that needs a second request: m0 to m999 fill the first, and m1000
    // goes alone in the second.
    QStringList ids;
    std::string firstBatch;
    for (int i = 0; i < 1001; ++i) {
        ids.append(QStringLiteral("m%1").arg(i));
        if (i < 1000) {
            // Builds the list as it appears in the JSON, with a comma before each id but the
            // first: "m0","m1" and so on.
            firstBatch += (i ? ",\"" : "\"") + ids.last().toStdString() + '"';
        }
    }

    const auto renamed = await(provider.renamedIds(ids));

    const std::string translate = "POST /v1.0/me/translateExchangeIds ";
    // Starts with the bracket that closes inputIds, so that both expected bodies can share it.
    const std::string types = R"(],"targetIdType":"restImmutableEntryId","sourceIdType":"restId"})";
    EXPECT_EQ(wire(), (Lines{translate + R"({"inputIds":[)" + firstBatch + types,
                             translate + R"({"inputIds":["m1000")" + types}));
    // An id that was not translated is missing from the map rather than mapped to itself. A caller
    // has to read a missing entry as unchanged.
    EXPECT_EQ(renamed, (QHash<QString, QString>{{"m0", "i0"}}));
}

TEST_F(GraphProviderTest, GoneOnTheSecondPageResetsWithAnEmptyCursorAndNoIds)
{
    // Page one succeeds, so m1 has already been read when page two answers with 410.
    server.replyJson("GET", kInboxDelta,
                     R"({"value":[{"id":"m1"}],"@odata.nextLink":")" + server.address(kInboxDelta + "?$skiptoken=2") + R"("})");
    server.reply("GET", kInboxDelta, {.status = 410, .body = R"({"error":{"code":"SyncStateNotFound"}})"});

    const auto result = await(provider.synchronize({}));

    EXPECT_EQ(server.requests().size(), 2U);
    // m1 is not reported, since the caller will list everything again. idsStayValid says that the
    // messages already stored can keep their ids; only the place in the delta is lost.
    EXPECT_EQ(result, (SyncResult{.reset = true, .idsStayValid = true}));
}

TEST_F(GraphProviderTest, OtherSyncFailuresAreRaised)
{
    // A refused sign-in must not become a reset: that would make the caller list the whole inbox
    // again for an error that has nothing to do with the delta.
    server.reply("GET", kInboxDelta, {.status = 401, .body = R"({"error":{"message":"Lifetime validation failed"}})"});

    EXPECT_THROW(await(provider.synchronize({})), GraphApiException);
}

// --- reading ----------------------------------------------------------------

TEST_F(GraphProviderTest, AnHtmlMessageGetsItsPreviewAsPlainTextAndItsAttachments)
{
    // hasAttachments is what triggers the second request, as the message itself does not list its
    // files.
    server.replyJson("GET", "/v1.0/me/messages/m1", R"({
        "id": "m1", "subject": "Plans", "bodyPreview": "Hi there",
        "receivedDateTime": "2026-01-07T14:03:00Z",
        "body": {"contentType": "html", "content": "<p>Hi there</p>"},
        "from": {"emailAddress": {"name": "Ann", "address": "ann@example.com"}},
        "toRecipients": [{"emailAddress": {"address": "me@x.com"}}],
        "internetMessageId": "<m1@example.com>", "hasAttachments": true})");
    server.replyJson("GET", "/v1.0/me/messages/m1/attachments",
                     R"({"value":[{"id":"a1","name":"plan.pdf","contentType":"application/pdf","size":12}]})");

    const auto message = await(provider.fetchMessage("m1"));

    EXPECT_EQ(wire(), (Lines{"GET /v1.0/me/messages/m1",
                             "GET /v1.0/me/messages/m1/attachments?$select=id,name,contentType,size"}));
    // An HTML body brings no text version, so bodyPreview fills plainText. The Graph id becomes
    // remoteId, and internetMessageId becomes rfcMessageId.
    EXPECT_EQ(message, (MailMessage{
                           .remoteId = "m1",
                           .fromAddress = "ann@example.com",
                           .fromDisplay = "Ann",
                           .subject = "Plans",
                           .plainText = "Hi there",
                           .html = "<p>Hi there</p>",
                           .sentAt = QDateTime(QDate(2026, 1, 7), QTime(14, 3), Qt::UTC).toLocalTime(),
                           .to = {"me@x.com"},
                           .rfcMessageId = "<m1@example.com>",
                           .attachments = {{.id = "a1", .filename = "plan.pdf", .mimeType = "application/pdf", .sizeBytes = 12}},
                       }));
}

TEST_F(GraphProviderTest, ATextMessageWithoutAttachmentsNeedsOneRequest)
{
    // hasAttachments is absent and counts as false, which saves the request for the list. The
    // preview differs from the content here to show that a real text body is preferred to it.
    server.replyJson("GET", "/v1.0/me/messages/m1",
                     R"({"id":"m1","bodyPreview":"short","body":{"contentType":"text","content":"the full text"}})");

    const auto message = await(provider.fetchMessage("m1"));

    EXPECT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(message.plainText, "the full text");
    EXPECT_EQ(message.html, std::nullopt);
    EXPECT_TRUE(message.references.isEmpty());
}

TEST_F(GraphProviderTest, AMessageTheServerNoLongerHasIsNotFound)
{
    server.reply("GET", "/v1.0/me/messages/gone",
                 {.status = 404, .body = R"({"error":{"code":"ErrorItemNotFound","message":"Not found."}})"});

    // A 404 for a message gets its own exception, so the caller can tell a message that is gone
    // from a request that failed. A 404 during a sync is not covered by this.
    EXPECT_THROW(await(provider.fetchMessage("gone")), MessageNotFound);
}

TEST_F(GraphProviderTest, DownloadsAttachmentBytesFromStandardBase64)
{
    server.replyJson("GET", "/v1.0/me/messages/m1/attachments/a1", R"({"id":"a1","contentBytes":"+/8AQQ=="})");
    // A reply without contentBytes has to fail; taken as empty, it would give the user a file of
    // zero bytes.
    server.replyJson("GET", "/v1.0/me/messages/m1/attachments/a2", R"({"id":"a2"})");

    // "+/8A" gives the bytes FB FF 00 and "QQ==" gives 'A'. The length 4 is passed because the
    // zero byte would end the string early, and the literal is split because "\x00A" would be read
    // as a single escape.
    EXPECT_EQ(await(provider.downloadAttachment("m1", "a1")), QByteArray("\xfb\xff\x00" "A", 4));
    EXPECT_THROW(await(provider.downloadAttachment("m1", "a2")), JsonTypeException);
}

// --- changes ----------------------------------------------------------------

struct ChangeCase {
    std::string name;
    // Takes the MailProvider interface and not GraphProvider, so the actions are called the way
    // the rest of the app can call them.
    std::function<QCoro::Task<void>(MailProvider*)> call;
    // One line in the format of wire(): method, target and body.
    std::string expected;
};

class GraphProviderChanges : public GraphProviderTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(GraphProviderChanges, MapsEachActionOntoOneRequest)
{
    // Both replies are registered for every case, though each case uses only one of them. The
    // comparison with a single line below shows that no second request is made, not even to read
    // the message back after a move.
    server.replyJson("PATCH", "/v1.0/me/messages/m1", "{}");
    server.replyJson("POST", "/v1.0/me/messages/m1/move", R"({"id":"m1-moved"})");

    await(GetParam().call(&provider));

    EXPECT_EQ(wire(), Lines{GetParam().expected});
}

// Folder ids given to move pass through unchanged, "ARCHIVE" as well as a long Graph id. Spam and
// restore use Graph's well-known names "junkemail" and "inbox", which need no lookup. The folder
// that restoreToInbox is told the message comes from does not appear in the request.
INSTANTIATE_TEST_SUITE_P(
    Actions, GraphProviderChanges,
    ::testing::Values(
        ChangeCase{"star", [](MailProvider* p) { return p->setStarred("m1", true); },
                   R"(PATCH /v1.0/me/messages/m1 {"flag":{"flagStatus":"flagged"}})"},
        ChangeCase{"read", [](MailProvider* p) { return p->markRead("m1", true); },
                   R"(PATCH /v1.0/me/messages/m1 {"isRead":true})"},
        ChangeCase{"archive", [](MailProvider* p) { return p->move("m1", "ARCHIVE"); },
                   R"(POST /v1.0/me/messages/m1/move {"destinationId":"ARCHIVE"})"},
        ChangeCase{"moveToFolder", [](MailProvider* p) { return p->move("m1", "AQMkADAwATM0MDAAMS1="); },
                   R"(POST /v1.0/me/messages/m1/move {"destinationId":"AQMkADAwATM0MDAAMS1="})"},
        ChangeCase{"spam", [](MailProvider* p) { return p->markSpam("m1"); },
                   R"(POST /v1.0/me/messages/m1/move {"destinationId":"junkemail"})"},
        ChangeCase{"restore", [](MailProvider* p) { return p->restoreToInbox("m1", "TRASH", std::nullopt); },
                   R"(POST /v1.0/me/messages/m1/move {"destinationId":"inbox"})"}),
    [](const auto& info) { return info.param.name; });

TEST_F(GraphProviderTest, DeleteMovesToTheFolderNamedDeletedItemsAndRemembersIt)
{
    // Two folders match when case is ignored, and the first one wins: "f-del", not "f-other".
    server.replyJson("GET", "/v1.0/me/mailFolders",
                     R"({"value":[{"id":"f-inbox","displayName":"Inbox"},{"id":"f-del","displayName":"DELETED Items"},)"
                     R"({"id":"f-other","displayName":"Deleted Items"}]})");
    server.replyJson("POST", "/v1.0/me/messages/m1/move", "{}");
    server.replyJson("POST", "/v1.0/me/messages/m2/move", "{}");

    await(provider.deleteMessage("m1"));
    await(provider.deleteMessage("m2"));

    // The folder list is fetched once for two deletions, so the id found is kept in the provider.
    // A new lookup would show here as a fourth line.
    EXPECT_EQ(wire(), (Lines{"GET /v1.0/me/mailFolders?$top=50",
                             R"(POST /v1.0/me/messages/m1/move {"destinationId":"f-del"})",
                             R"(POST /v1.0/me/messages/m2/move {"destinationId":"f-del"})"}));
}

TEST_F(GraphProviderTest, DeleteFallsBackToTheWellKnownName)
{
    // On a mailbox in another language the display name does not match, so the move uses the name
    // "deleteditems", which Graph accepts in place of a folder id.
    server.replyJson("GET", "/v1.0/me/mailFolders", R"({"value":[{"id":"f1","displayName":"Gelöschte Elemente"}]})");
    server.replyJson("POST", "/v1.0/me/messages/m1/move", "{}");

    await(provider.deleteMessage("m1"));

    EXPECT_EQ(wire().back(), R"(POST /v1.0/me/messages/m1/move {"destinationId":"deleteditems"})");
}

// --- sending ----------------------------------------------------------------

TEST_F(GraphProviderTest, AForwardWithTwoAttachmentsCreatesUpdatesAttachesAndSendsInOrder)
{
    // The id "d1" in this reply leads the rest: the update, the attachments and the send all put
    // it in their path.
    server.replyJson("POST", "/v1.0/me/messages/m1/createForward", R"({"id":"d1"})");
    server.reply("PATCH", "/v1.0/me/messages/d1", {.status = 200, .body = R"({"id":"d1"})"});
    server.reply("POST", "/v1.0/me/messages/d1/attachments", {.status = 201, .body = R"({"id":"att"})"});
    server.reply("POST", "/v1.0/me/messages/d1/send", {.status = 202});
    // inReplyTo names the message being forwarded and, together with the kind, selects the route
    // through a draft.
    const DraftMessage forward{.to = {"bob@y.org"},
                               .subject = "Fw: Plans",
                               .plainText = "FYI",
                               .kind = DraftKind::forward,
                               .inReplyTo = "m1",
                               .threadRemoteId = "conv-1",
                               .rfcInReplyTo = "<m1@example.com>",
                               .attachments = {{.name = "one.txt", .bytes = "1"}, {.name = "two.txt", .bytes = "22"}}};

    await(provider.send(forward));

    // The order is part of the contract: the draft must exist before it can be changed, and the
    // send must come last, or the mail would leave without its files. Attachments go one per
    // request, in the order of the draft. The expected update is built with GraphCodec itself, as
    // its exact text is checked in the codec's own tests.
    EXPECT_EQ(wire(), (Lines{"POST /v1.0/me/messages/m1/createForward",
                             "PATCH /v1.0/me/messages/d1 " + GraphCodec::buildDraftUpdate(forward).toStdString(),
                             "POST /v1.0/me/messages/d1/attachments " + kFile + R"("name":"one.txt","contentBytes":"MQ=="})",
                             "POST /v1.0/me/messages/d1/attachments " + kFile + R"("name":"two.txt","contentBytes":"MjI="})",
                             "POST /v1.0/me/messages/d1/send"}));
}

TEST_F(GraphProviderTest, AReplyAllAnswersThroughItsOwnDraftAction)
{
    server.replyJson("POST", "/v1.0/me/messages/m1/createReplyAll", R"({"id":"d2"})");
    server.replyJson("PATCH", "/v1.0/me/messages/d2", "{}");
    server.reply("POST", "/v1.0/me/messages/d2/send", {.status = 202});

    // The kind picks the action in the path: createReplyAll here, createForward above and
    // createReply below. With no attachments three requests remain: create, update and send.
    await(provider.send({.to = {"a@x.com"}, .plainText = "ok", .kind = DraftKind::replyAll, .inReplyTo = "m1"}));

    EXPECT_EQ(server.requests().front().target, "/v1.0/me/messages/m1/createReplyAll");
    EXPECT_EQ(server.requests().size(), 3U);
}

TEST_F(GraphProviderTest, AnAnswerWithoutTheAnsweredIdAndAFreshMessageUseSendMail)
{
    server.reply("POST", "/v1.0/me/sendMail", {.status = 202});
    // Each of the two drafts lacks one half of what the draft route needs: this one is a reply but
    // names no message, and the next one names a message but is not marked as an answer. Both are
    // therefore sent whole in a single request.
    const DraftMessage orphanReply{.to = {"a@x.com"}, .subject = "Re: x", .plainText = "ok", .kind = DraftKind::reply};
    const DraftMessage fresh{.to = {"a@x.com"}, .plainText = "hi", .inReplyTo = "m1"};

    await(provider.send(orphanReply));
    await(provider.send(fresh));

    EXPECT_EQ(wire(), (Lines{"POST /v1.0/me/sendMail " + GraphCodec::buildSendPayload(orphanReply).toStdString(),
                             "POST /v1.0/me/sendMail " + GraphCodec::buildSendPayload(fresh).toStdString()}));
}

TEST_F(GraphProviderTest, AFailedAttemptRemovesItsDraftSoRetriesLeaveNoneBehind)
{
    // The same refusal is used for both failures, so only the step at which it occurs differs.
    const std::string refused = R"({"error":{"message":"Invalid recipient"}})";
    // The update fails.
    server.replyJson("POST", "/v1.0/me/messages/m1/createReply", R"({"id":"d3"})");
    server.reply("PATCH", "/v1.0/me/messages/d3", {.status = 400, .body = refused});
    // The cleanup after the failed update: without this DELETE, d3 would stay in the user's drafts
    // folder and each retry would add another.
    server.reply("DELETE", "/v1.0/me/messages/d3", {.status = 204});
    // The send is refused: nothing went out.
    server.replyJson("POST", "/v1.0/me/messages/m2/createReply", R"({"id":"d4"})");
    server.replyJson("PATCH", "/v1.0/me/messages/d4", "{}");
    // The draft was created and updated by now, so a failure at the last step has to be cleaned up
    // too.
    server.reply("POST", "/v1.0/me/messages/d4/send", {.status = 400, .body = refused});
    server.reply("DELETE", "/v1.0/me/messages/d4", {.status = 204});

    for (const std::string answered : {"m1", "m2"}) {
        // The caller still gets the error of the step that failed, although a successful DELETE
        // came after it.
        EXPECT_THROW(await(provider.send({.to = {"bad"},
                                          .plainText = "x",
                                          .kind = DraftKind::reply,
                                          .inReplyTo = QString::fromStdString(answered)})),
                     GraphApiException);
    }
    std::vector<std::string> deleted;
    for (const auto& request : server.requests()) {
        if (request.method == "DELETE") {
            deleted.push_back(request.path);
        }
    }
    // One deletion per failed attempt, each for the draft of that attempt and not for the message
    // being answered.
    EXPECT_EQ(deleted, (std::vector<std::string>{"/v1.0/me/messages/d3", "/v1.0/me/messages/d4"}));
}

} // namespace
} // namespace ostrel
