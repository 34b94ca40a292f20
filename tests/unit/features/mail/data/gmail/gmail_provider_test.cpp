/*
 * Drives a GmailProvider against a local recording HTTP server and checks both ends: the requests
 * that go out, and the values or exceptions that come back. A test first registers canned replies
 * by method and path, then awaits a provider call, then compares the result with what the server
 * recorded. Replies registered for the same method and path are served in the order given, and the
 * last one repeats, which is how paging and repeated calls are scripted. The parameterised suites
 * derive from the same fixture, so they share its server, token source and provider.
 */
#include "core/errors/gmail_api_exception.h"
#include "core/errors/json_type_exception.h"
#include "core/errors/ostrel_exception.h"
#include "features/mail/data/gmail/gmail_provider.h"
#include "features/mail/domain/message_not_found.h"
#include "features/mail/domain/unreadable_message.h"
#include "support/await.h"
#include "support/test_tokens.h"
#include "support/wire_case.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::RecordedRequest;
using testing::RecordingHttpServer;

// Path only: the scheme and host reach the provider separately, through server.origin(). In the
// Gmail API "me" stands for the account the access token belongs to.
const std::string kBase = "/gmail/v1/users/me";

// GoogleTest builds a new fixture for each test, so replies and recorded requests never carry over
// from one test to the next.
class GmailProviderTest : public ::testing::Test {
protected:
    // Must stay above the provider: members are constructed in the order they are declared, and
    // the provider's initializer already calls server.origin() and tokens.function(). Destruction
    // runs in reverse, so the provider goes away before both.
    RecordingHttpServer server;
    testing::CountingTokens tokens;
    GmailProvider provider{std::make_unique<GmailApi>(std::make_shared<HttpClient>(), tokens.function(), server.origin())};

    // Joins method and target in the order the requests arrived, query string included. Comparing
    // the whole list therefore checks order, number and parameters at once; a stray extra request
    // fails the test too.
    std::vector<std::string> targets() const
    {
        std::vector<std::string> list;
        for (const auto& request : server.requests()) {
            list.push_back(request.method + ' ' + request.target);
        }
        return list;
    }
};

using Targets = std::vector<std::string>;

// The cursor holds one entry, the history id as a string, so historyCursor("9000") is the position
// from which the next history request starts.
SyncCursorData historyCursor(const QString& id)
{
    return SyncCursorData({{QStringLiteral("historyId"), id}});
}

// --- sync -------------------------------------------------------------------

TEST_F(GmailProviderTest, AnEmptyCursorReadsTheProfileThenTheNewestInboxIds)
{
    server.replyJson("GET", kBase + "/profile", R"({"emailAddress":"me@gmail.com","historyId":"9000"})");
    // Replies are registered without a query string, yet this one answers
    // "/messages?maxResults=50&labelIds=INBOX". The parameters are checked only through targets().
    server.replyJson("GET", kBase + "/messages", R"({"messages":[{"id":"m3"},{"id":"m2"},{"id":"m1"}]})");

    const auto result = await(provider.synchronize({}));

    EXPECT_EQ(targets(), (Targets{"GET " + kBase + "/profile", "GET " + kBase + "/messages?maxResults=50&labelIds=INBOX"}));
    // The cursor is the profile's history id, read before the listing. Mail that arrives between
    // the two requests is then still ahead of the cursor and turns up in the next history pass
    // instead of being lost.
    EXPECT_EQ(result, (SyncResult{.cursor = historyCursor("9000"), .newIds = {"m3", "m2", "m1"}}));
}

// m4 is added in record 9001 and again in 9003, but is expected once, in its first place: the
// result is m4, m5, m6. The ids m1 and m2 occur only under label changes and must appear in
// neither list.
TEST_F(GmailProviderTest, HistoryReportsAddedAndDeletedIdsInOrderAndIgnoresLabelChanges)
{
    server.replyJson("GET", kBase + "/history", R"({
        "history": [
            {"id": "9001", "messagesAdded": [{"message": {"id": "m4", "labelIds": ["INBOX"]}},
                                             {"message": {"id": "m5", "labelIds": ["INBOX", "UNREAD"]}}],
             "labelsAdded": [{"message": {"id": "m1"}, "labelIds": ["STARRED"]}]},
            {"id": "9002", "messagesDeleted": [{"message": {"id": "m3"}}],
             "labelsRemoved": [{"message": {"id": "m2"}, "labelIds": ["UNREAD"]}]},
            {"id": "9003", "messagesAdded": [{"message": {"id": "m6"}}, {"message": {"id": "m4"}}]}
        ],
        "historyId": "9010"})");

    const auto result = await(provider.synchronize(historyCursor("9000")));

    EXPECT_EQ(targets(), (Targets{"GET " + kBase + "/history?startHistoryId=9000"}));
    EXPECT_EQ(result,
              (SyncResult{.cursor = historyCursor("9010"), .newIds = {"m4", "m5", "m6"}, .deletedIds = {"m3"}}));
}

// A draft gets a new id at every save and loses the old one; a message that
// is gone by the end of the answer is not to be fetched. What the last record
// says about an id wins.
TEST_F(GmailProviderTest, AnIdAddedThenDeletedInTheSameAnswerIsOnlyDeleted)
{
    server.replyJson("GET", kBase + "/history", R"({
        "history": [
            {"id": "9001", "messagesAdded": [{"message": {"id": "d1"}}]},
            {"id": "9002", "messagesDeleted": [{"message": {"id": "d1"}}],
             "messagesAdded": [{"message": {"id": "d2"}}]},
            {"id": "9003", "messagesDeleted": [{"message": {"id": "d2"}}, {"message": {"id": "r1"}}],
             "messagesAdded": [{"message": {"id": "d3"}}]},
            {"id": "9004", "messagesAdded": [{"message": {"id": "r1"}}]}
        ],
        "historyId": "9010"})");

    const auto result = await(provider.synchronize(historyCursor("9000")));

    // d1 and d2 are added and later deleted, so they are reported as deleted only. r1 goes the
    // other way, deleted in 9003 and added in 9004, and ends up as new only. No id may stand in
    // both lists.
    EXPECT_EQ(result,
              (SyncResult{.cursor = historyCursor("9010"), .newIds = {"d3", "r1"}, .deletedIds = {"d1", "d2"}}));
}

// History covers the whole mailbox; mail the user sent, drafts and spam are
// not new inbox mail.
TEST_F(GmailProviderTest, AnAddedMessageWhoseLabelsLeaveOutTheInboxIsNotNew)
{
    server.replyJson("GET", kBase + "/history", R"({
        "history": [
            {"id": "9001", "messagesAdded": [{"message": {"id": "sent1", "labelIds": ["SENT"]}},
                                             {"message": {"id": "draft1", "labelIds": ["DRAFT"]}},
                                             {"message": {"id": "spam1", "labelIds": ["SPAM", "UNREAD"]}},
                                             {"message": {"id": "in1", "labelIds": ["UNREAD", "INBOX"]}},
                                             {"message": {"id": "unlabelled"}},
                                             {"message": {"id": "nolabels", "labelIds": []}}]},
            {"id": "9002", "messagesDeleted": [{"message": {"id": "draft0"}}]}
        ],
        "historyId": "9010"})");

    const auto result = await(provider.synchronize(historyCursor("9000")));

    // A missing labelIds and an empty one differ: "unlabelled" has no such key and counts as new,
    // while "nolabels" has an empty list, which leaves out INBOX. Deletions are not filtered by
    // label, so draft0 is still reported.
    EXPECT_EQ(result, (SyncResult{.cursor = historyCursor("9010"),
                                  .newIds = {"in1", "unlabelled"},
                                  .deletedIds = {"draft0"}}));
}

TEST_F(GmailProviderTest, HistoryIsReadToItsLastPageAndAnIdDeletedOnALaterPageIsNotFetched)
{
    // Three replies for one path, served one per page. d1 is added on the first page and deleted
    // on the second, so new ids can be settled only after the last page has been read.
    server.replyJson("GET", kBase + "/history", R"({
        "history": [{"id": "9001", "messagesAdded": [{"message": {"id": "m1"}}, {"message": {"id": "d1"}}]}],
        "nextPageToken": "p2", "historyId": "9050"})");
    server.replyJson("GET", kBase + "/history", R"({
        "history": [{"id": "9002", "messagesDeleted": [{"message": {"id": "d1"}}]}],
        "nextPageToken": "p3", "historyId": "9050"})");
    server.replyJson("GET", kBase + "/history", R"({
        "history": [{"id": "9003", "messagesAdded": [{"message": {"id": "m2"}}]}], "historyId": "9050"})");

    const auto result = await(provider.synchronize(historyCursor("9000")));

    // The start id stays 9000 on each page request; only the page token moves on.
    EXPECT_EQ(targets(), (Targets{"GET " + kBase + "/history?startHistoryId=9000",
                                  "GET " + kBase + "/history?startHistoryId=9000&pageToken=p2",
                                  "GET " + kBase + "/history?startHistoryId=9000&pageToken=p3"}));
    EXPECT_EQ(result,
              (SyncResult{.cursor = historyCursor("9050"), .newIds = {"m1", "m2"}, .deletedIds = {"d1"}}));
}

TEST_F(GmailProviderTest, ARepeatedHistoryPageTokenFailsTheSync)
{
    server.replyJson("GET", kBase + "/history", R"({
        "history": [{"id": "9001", "messagesAdded": [{"message": {"id": "m1"}}]}],
        "nextPageToken": "p2", "historyId": "9050"})");
    // The last reply repeats: every later page names "p2" again.
    server.replyJson("GET", kBase + "/history", R"({"history": [], "nextPageToken": "p2", "historyId": "9050"})");

    try {
        await(provider.synchronize(historyCursor("9000")));
        // Reached only if nothing was thrown. ADD_FAILURE records the failure without leaving the
        // test, so the request count below is still checked.
        ADD_FAILURE() << "a looping history was accepted";
    } catch (const OstrelException& failure) {
        EXPECT_EQ(failure.text(), "Gmail sent the same history page token twice; the sync was stopped.");
    }
    // The first request carries no token and the second carries "p2". Its answer names "p2" again,
    // and the sync must stop there, before a third request; otherwise the repeating reply would
    // keep it asking for the same page.
    EXPECT_EQ(server.requests().size(), 2U);
}

// A long history is taken in bounded steps: the cursor stops at the last
// record read and the next pass goes on from there.
TEST_F(GmailProviderTest, AHistoryLongerThanOnePassResumesFromTheLastRecordRead)
{
    // Has to equal the number of pages the provider reads in one pass, since the expectations
    // below are built on it.
    constexpr int kPagesPerPass = 100;
    // One page more than a pass takes is registered, and each page names a following one. The pass
    // therefore ends because of the provider's own bound and not because the history ran out.
    for (int page = 1; page <= kPagesPerPass + 1; ++page) {
        // The first arg() fills both places marked %1, the second fills %2. Page 1 becomes record
        // "1" with message "m1" and next token "p2".
        server.replyJson("GET", kBase + "/history",
                         QStringLiteral(R"({"history": [{"id": "%1", "messagesAdded": [{"message": {"id": "m%1"}}]}],
                                           "nextPageToken": "p%2", "historyId": "99999"})")
                             .arg(page)
                             .arg(page + 1)
                             .toStdString());
    }

    const auto result = await(provider.synchronize(historyCursor("0")));

    EXPECT_EQ(server.requests().size(), std::size_t(kPagesPerPass));
    // The cursor is 100, the id of the last record read, and not the 99999 that each page reports
    // as the mailbox's current position. Storing 99999 would skip the records on the pages not yet
    // read.
    EXPECT_EQ(result.cursor, historyCursor(QString::number(kPagesPerPass)));
    EXPECT_EQ(result.newIds.size(), kPagesPerPass);
    EXPECT_EQ(result.newIds.last(), QStringLiteral("m%1").arg(kPagesPerPass));
}

TEST_F(GmailProviderTest, AQuietHistoryKeepsOrAdvancesTheCursor)
{
    // The first answer has a newer history id but no records, so the cursor advances from 9000 to
    // 9005. The second has neither, so the cursor passed in must come back unchanged instead of
    // being emptied.
    server.replyJson("GET", kBase + "/history", R"({"historyId":"9005"})");
    server.replyJson("GET", kBase + "/history", "{}");

    EXPECT_EQ(await(provider.synchronize(historyCursor("9000"))), SyncResult{.cursor = historyCursor("9005")});
    EXPECT_EQ(await(provider.synchronize(historyCursor("9005"))), SyncResult{.cursor = historyCursor("9005")});
}

// Mail from before the reset is listed again as on a first sync; Gmail ids
// never change, so local copies keep their state.
TEST_F(GmailProviderTest, ExpiredHistoryResetsFromTheProfilesCurrentPositionAndListsTheInboxAgain)
{
    server.replyJson("GET", kBase + "/messages", R"({"messages":[{"id":"m2"},{"id":"m1"}]})");
    // A 404 on the history path means that the start id is too old for Gmail to serve. It is the
    // one failure here that leads to a fresh start instead of an exception.
    server.reply("GET", kBase + "/history", {.status = 404, .body = R"({"error":{"code":404,"message":"Not Found"}})"});
    server.replyJson("GET", kBase + "/profile", R"({"emailAddress":"me@gmail.com","historyId":"12000"})");

    const auto result = await(provider.synchronize(historyCursor("17")));

    // The profile is read before the inbox is listed, as with an empty cursor. The order of the
    // replies registered above has no bearing on this, because they belong to different paths.
    EXPECT_EQ(targets(), (Targets{"GET " + kBase + "/history?startHistoryId=17", "GET " + kBase + "/profile",
                                  "GET " + kBase + "/messages?maxResults=50&labelIds=INBOX"}));
    EXPECT_EQ(result, (SyncResult{.cursor = historyCursor("12000"),
                                  .newIds = {"m2", "m1"},
                                  .reset = true,
                                  .idsStayValid = true}));
}

TEST_F(GmailProviderTest, OtherHistoryFailuresAreRaised)
{
    server.reply("GET", kBase + "/history", {.status = 401, .body = R"({"error":{"message":"Invalid Credentials"}})"});

    // A 401 says nothing about the age of the cursor, so it must not set off a reset. The single
    // recorded request shows that neither the profile nor the inbox was asked for afterwards.
    EXPECT_THROW(await(provider.synchronize(historyCursor("17"))), GmailApiException);
    EXPECT_EQ(server.requests().size(), 1U);
}

TEST_F(GmailProviderTest, AProfileWithoutHistoryIdFailsTheSync)
{
    // The key is present but holds the JSON number 12000, where the other replies carry a string.
    // The number is not converted; the wrong type fails the sync.
    server.replyJson("GET", kBase + "/profile", R"({"emailAddress":"me@gmail.com","historyId":12000})");

    EXPECT_THROW(await(provider.synchronize({})), JsonTypeException);
}

// --- reading ----------------------------------------------------------------

TEST_F(GmailProviderTest, FetchesTheFullMessage)
{
    // "SGk" is "Hi" in base64url without padding. internalDate is a string of milliseconds since
    // the epoch. The mixed-case addresses are expected back in lower case, and the sender's name
    // without its quotes.
    server.replyJson("GET", kBase + "/messages/m1", R"({
        "id": "m1", "threadId": "t1", "internalDate": "1700000000000",
        "payload": {
            "mimeType": "multipart/mixed",
            "headers": [
                {"name": "From", "value": "\"Ann Lee\" <Ann@Example.com>"},
                {"name": "To", "value": "me@gmail.com, Bob <BOB@x.org>"},
                {"name": "Cc", "value": "carol@y.org"},
                {"name": "Subject", "value": "Plans"},
                {"name": "Message-ID", "value": "<m1@example.com>"},
                {"name": "References", "value": "<r0@example.com> <r1@example.com>"}
            ],
            "parts": [
                {"mimeType": "text/plain", "filename": "", "body": {"size": 2, "data": "SGk"}},
                {"mimeType": "application/pdf", "filename": "plan.pdf", "body": {"attachmentId": "A1", "size": 321}}
            ]
        }})");

    const auto message = await(provider.fetchMessage("m1"));

    // One request is enough: the attachment contributes only its id, name, type and reported size
    // of 321, and its bytes are not downloaded here.
    EXPECT_EQ(targets(), (Targets{"GET " + kBase + "/messages/m1?format=full"}));
    EXPECT_EQ(message, (MailMessage{
                           .remoteId = "m1",
                           .fromAddress = "ann@example.com",
                           .fromDisplay = "Ann Lee",
                           .subject = "Plans",
                           .plainText = "Hi",
                           .sentAt = QDateTime::fromMSecsSinceEpoch(1700000000000LL),
                           .to = {"me@gmail.com", "bob@x.org"},
                           .cc = {"carol@y.org"},
                           .rfcMessageId = "<m1@example.com>",
                           .references = {"<r0@example.com>", "<r1@example.com>"},
                           .attachments = {{.id = "A1", .filename = "plan.pdf", .mimeType = "application/pdf", .sizeBytes = 321}},
                       }));
}

TEST_F(GmailProviderTest, AMessageTheServerNoLongerHasIsNotFoundWhileOtherFailuresStayApiFailures)
{
    server.reply("GET", kBase + "/messages/gone",
                 {.status = 404, .body = R"({"error":{"code":404,"message":"Requested entity was not found."}})"});
    server.reply("GET", kBase + "/messages/locked", {.status = 403, .body = R"({"error":{"message":"Forbidden"}})"});

    try {
        await(provider.fetchMessage("gone"));
        ADD_FAILURE() << "a missing message was fetched";
    } catch (const MessageNotFound& failure) {
        // The text keeps the API error's status and message, so the change of exception type loses
        // no detail.
        EXPECT_EQ(failure.text(), "GmailApiException(404): Requested entity was not found.");
    }
    EXPECT_THROW(await(provider.fetchMessage("locked")), GmailApiException);
}

// Gmail nests parts as the sender did; a message nested past what is read,
// or with more parts than are read, is one that is not read, not a failure
// of the sync.
std::string nestedPayload(int levels)
{
    // Built from the inside out: each round puts an opening multipart in front and closes it at
    // the end. Two levels give a multipart in a multipart around the text part; zero levels give
    // the bare text part.
    std::string payload = R"({"mimeType":"text/plain","body":{"data":"SGk"}})";
    for (int level = 0; level < levels; ++level) {
        payload.insert(0, R"({"mimeType":"multipart/mixed","parts":[)");
        payload += "]}";
    }
    return payload;
}

std::string payloadOfParts(int count)
{
    // The parts lie side by side under one multipart, so this exceeds the part limit without
    // touching the nesting limit. The comma goes before each part but the first, which keeps the
    // JSON valid.
    std::string payload = R"({"mimeType":"multipart/mixed","parts":[)";
    for (int part = 0; part < count; ++part) {
        payload += std::string(part == 0 ? "" : ",") + R"({"mimeType":"text/plain","body":{"size":0}})";
    }
    return payload + "]}";
}

// The payload is JSON text that is pasted into the message as it stands, so it must be a complete,
// valid object. The text is the whole refusal message, compared exactly.
struct UnreadableCase {
    std::string name;
    std::string payload;
    QString text;

    // GoogleTest finds this by argument-dependent lookup and prints the name alone. Otherwise its
    // output could carry the payload, which for 10001 parts is over 400 kB.
    friend void PrintTo(const UnreadableCase& unreadableCase, std::ostream* out) { *out << unreadableCase.name; }
};

// Combining the fixture with WithParamInterface gives the test both the server and provider and
// GetParam().
class GmailUnreadableMessage : public GmailProviderTest, public ::testing::WithParamInterface<UnreadableCase> { };

TEST_P(GmailUnreadableMessage, IsRaisedForTheMessage)
{
    server.replyJson("GET", kBase + "/messages/m9", R"({"id":"m9","payload":)" + GetParam().payload + "}");

    try {
        await(provider.fetchMessage("m9"));
        ADD_FAILURE() << "the message was read";
    } catch (const UnreadableMessage& failure) {
        // Only UnreadableMessage is caught. Any other exception leaves the test body and fails it,
        // so an API or JSON error cannot pass for a refusal.
        EXPECT_EQ(failure.text(), GetParam().text);
    }
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Payloads, GmailUnreadableMessage,
    ::testing::Values(UnreadableCase{"nestedTooDeeply", nestedPayload(40),
                                     u"This message was not read: its parts are nested too deeply."_qs},
                      UnreadableCase{"tooManyParts", payloadOfParts(10001),
                                     u"This message was not read: it has more than 10000 parts."_qs}),
    [](const auto& info) { return info.param.name; });

TEST_F(GmailProviderTest, DownloadsAttachmentBytesFromUnpaddedBase64Url)
{
    // 0xfb 0xff 0x00 is "-_8A" in base64url; "QQ" is "A" without its padding.
    server.replyJson("GET", kBase + "/messages/m1/attachments/A1", R"({"size":4,"data":"-_8AQQ"})");

    // The length is given because the data contains a zero byte, where a plain C string would end.
    // The literal is split before "A" because A is a hex digit and would otherwise be read as part
    // of the \x00 escape.
    EXPECT_EQ(await(provider.downloadAttachment("m1", "A1")), QByteArray("\xfb\xff\x00" "A", 4));
}

TEST_F(GmailProviderTest, AnAttachmentAnswerWithoutDataFails)
{
    // The size alone is not enough: without "data" the call must throw, not return an empty
    // attachment that looks like a successful download.
    server.replyJson("GET", kBase + "/messages/m1/attachments/A1", R"({"size":4})");

    EXPECT_THROW(await(provider.downloadAttachment("m1", "A1")), JsonTypeException);
}

// --- labels -----------------------------------------------------------------

struct Request {
    // Each entry serves twice, first to register a reply and then as the expected request. The
    // target therefore doubles as the reply's path.
    std::string method;
    std::string target;
    // Compared as text, so key order and spacing count. Empty for the trash and untrash calls,
    // which send no body.
    std::string body;
};

struct LabelCase {
    std::string name;
    // Takes the provider as an argument because the cases exist independently of any fixture. It
    // is called through the MailProvider interface, not the Gmail class.
    std::function<QCoro::Task<void>(MailProvider*)> call;
    std::vector<Request> requests;
};

class GmailProviderLabels : public GmailProviderTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(GmailProviderLabels, MapsEachActionOntoLabelsOrTrash)
{
    for (const auto& expected : GetParam().requests) {
        server.replyJson(expected.method, expected.target, "{}");
    }

    await(GetParam().call(&provider));

    const auto requests = server.requests();
    // ASSERT stops the test here on a mismatch, because the loop uses one index for both lists and
    // would otherwise run past the end of the expected ones.
    ASSERT_EQ(requests.size(), GetParam().requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& expected = GetParam().requests[i];
        EXPECT_EQ(requests[i].method + ' ' + requests[i].target, expected.method + ' ' + expected.target);
        EXPECT_EQ(requests[i].body, expected.body);
    }
}

// Must stay below kBase: objects at namespace scope in one file are initialised from top to
// bottom, and this one copies from it.
const std::string kModify = kBase + "/messages/m1/modify";

// Gmail keeps read state as the label UNREAD, so marking as read removes a label. Archiving has no
// label of its own and only takes INBOX away. Deleting sends the same request as moving to the
// trash, so the message is not erased. Moving to a label adds and removes in one request, while
// restoring from the trash takes two in order: untrash, then add INBOX.
INSTANTIATE_TEST_SUITE_P(
    Actions, GmailProviderLabels,
    ::testing::Values(
        LabelCase{"star", [](MailProvider* p) { return p->setStarred("m1", true); },
                  {{"POST", kModify, R"({"addLabelIds":["STARRED"]})"}}},
        LabelCase{"unstar", [](MailProvider* p) { return p->setStarred("m1", false); },
                  {{"POST", kModify, R"({"removeLabelIds":["STARRED"]})"}}},
        LabelCase{"read", [](MailProvider* p) { return p->markRead("m1", true); },
                  {{"POST", kModify, R"({"removeLabelIds":["UNREAD"]})"}}},
        LabelCase{"unread", [](MailProvider* p) { return p->markRead("m1", false); },
                  {{"POST", kModify, R"({"addLabelIds":["UNREAD"]})"}}},
        LabelCase{"moveToTrash", [](MailProvider* p) { return p->move("m1", "TRASH"); },
                  {{"POST", kBase + "/messages/m1/trash", ""}}},
        LabelCase{"archive", [](MailProvider* p) { return p->move("m1", "ARCHIVE"); },
                  {{"POST", kModify, R"({"removeLabelIds":["INBOX"]})"}}},
        LabelCase{"moveToLabel", [](MailProvider* p) { return p->move("m1", "Label_12"); },
                  {{"POST", kModify, R"({"addLabelIds":["Label_12"],"removeLabelIds":["INBOX"]})"}}},
        LabelCase{"delete", [](MailProvider* p) { return p->deleteMessage("m1"); },
                  {{"POST", kBase + "/messages/m1/trash", ""}}},
        LabelCase{"spam", [](MailProvider* p) { return p->markSpam("m1"); },
                  {{"POST", kModify, R"({"addLabelIds":["SPAM"],"removeLabelIds":["INBOX"]})"}}},
        LabelCase{"restoreFromArchive",
                  [](MailProvider* p) { return p->restoreToInbox("m1", "ARCHIVE", QStringLiteral("<m1@x>")); },
                  {{"POST", kModify, R"({"addLabelIds":["INBOX"]})"}}},
        LabelCase{"restoreFromTrash", [](MailProvider* p) { return p->restoreToInbox("m1", "TRASH", std::nullopt); },
                  {{"POST", kBase + "/messages/m1/untrash", ""}, {"POST", kModify, R"({"addLabelIds":["INBOX"]})"}}}),
    [](const auto& info) { return info.param.name; });

// --- sending ----------------------------------------------------------------

QJsonObject sentBody(const RecordedRequest& request)
{
    // A body that is not valid JSON gives an empty object, so the checks on its keys fail instead
    // of the helper crashing.
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

QString decodedRaw(const QJsonObject& body)
{
    // Gmail takes the raw message in the URL-safe base64 alphabet, so the decoding must name it. A
    // missing "raw" becomes an empty string, which fails the startsWith checks.
    return QString::fromUtf8(QByteArray::fromBase64(body.value("raw").toString().toLatin1(), QByteArray::Base64UrlEncoding));
}

TEST_F(GmailProviderTest, SendsFromTheProfileAddressIntoTheAnsweredThread)
{
    server.replyJson("GET", kBase + "/profile", R"({"emailAddress":"me@gmail.com","historyId":"1"})");
    server.replyJson("POST", kBase + "/messages/send", R"({"id":"s1","threadId":"t7","labelIds":["SENT"]})");
    const DraftMessage reply{.to = {"ann@example.com"}, .subject = "Re: Plans", .plainText = "Sure",
                             .kind = DraftKind::reply, .inReplyTo = "m1", .threadRemoteId = "t7"};

    await(provider.send(reply));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].target, kBase + "/profile");
    EXPECT_EQ(requests[1].target, kBase + "/messages/send");
    const auto body = sentBody(requests[1]);
    // QJsonObject returns its keys sorted, so the list is written in alphabetical order. Comparing
    // all of them also shows that inReplyTo does not become a field of its own.
    EXPECT_EQ(body.keys(), QStringList({"raw", "threadId"}));
    EXPECT_EQ(body.value("threadId").toString(), "t7");
    EXPECT_TRUE(decodedRaw(body).startsWith("From: me@gmail.com\r\nTo: ann@example.com\r\n"));
}

TEST_F(GmailProviderTest, AFreshMessageHasNoThreadAndEachSendReadsTheProfileAgain)
{
    server.replyJson("GET", kBase + "/profile", R"({"emailAddress":"old@gmail.com","historyId":"1"})");
    // The two profile replies are served in turn, so the second send sees a changed address. An
    // address remembered from the first send would show up as "old" in the last check.
    server.replyJson("GET", kBase + "/profile", R"({"emailAddress":"new@gmail.com","historyId":"1"})");
    server.replyJson("POST", kBase + "/messages/send", "{}");
    const DraftMessage fresh{.to = {"ann@example.com"}, .plainText = "Hello"};

    await(provider.send(fresh));
    await(provider.send(fresh));

    const auto requests = server.requests();
    // Two requests for each send: the profile at 0 and 2, the message at 1 and 3.
    ASSERT_EQ(requests.size(), 4U);
    EXPECT_EQ(sentBody(requests[1]).keys(), QStringList({"raw"}));
    EXPECT_TRUE(decodedRaw(sentBody(requests[1])).startsWith("From: old@gmail.com\r\n"));
    EXPECT_TRUE(decodedRaw(sentBody(requests[3])).startsWith("From: new@gmail.com\r\n"));
}

} // namespace
} // namespace ostrel
