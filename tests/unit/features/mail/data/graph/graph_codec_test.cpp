/*
 * Pins how GraphCodec turns Graph's JSON into the app's own values and how it writes drafts and
 * attachments back as JSON. No network is involved: the reading tests pass parsed objects in and
 * compare whole structs, so a field filled by mistake also fails. The building tests compare the
 * output byte for byte, which fixes the order of the keys, the escaping and which keys are left
 * out.
 */
#include "core/errors/json_type_exception.h"
#include "features/mail/data/graph/graph_codec.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A typing error in a literal does not raise anything: fromJson then gives a null document and
// object() an empty object. A test that unexpectedly reports a missing id may have a broken
// literal.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// As a std::string the bytes compare directly with the raw literals, and gtest prints them
// readably when they differ.
std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// --- reading ----------------------------------------------------------------

TEST(GraphCodecRead, ReadsAnHtmlMessage)
{
    const auto data = GraphCodec::parseMessage(json(R"({
        "id": "AAMk1=",
        "subject": "Plans",
        "bodyPreview": "Hi there",
        "receivedDateTime": "2026-03-29T00:30:00Z",
        "body": {"contentType": "html", "content": "<p>Hi there</p>"},
        "from": {"emailAddress": {"name": "Ann Lee", "address": " Ann@Example.COM "}},
        "toRecipients": [{"emailAddress": {"address": "ME@x.com"}}, {"emailAddress": {"address": "  "}},
                         {"emailAddress": {"name": "no address"}}],
        "ccRecipients": [{"emailAddress": {"address": "Bob@y.org"}}],
        "internetMessageId": "<m1@example.com>",
        "hasAttachments": true})"));

    // The fields not named here keep their defaults, textContent among them, so an HTML body must
    // not fill it. The expected time is built in UTC and then converted, which makes the test hold
    // in whatever zone it runs.
    EXPECT_EQ(data, (GraphMessageData{
                        .id = "AAMk1=",
                        .fromAddress = "ann@example.com",
                        .fromDisplay = "Ann Lee",
                        .subject = "Plans",
                        .bodyPreview = "Hi there",
                        .receivedDateTime = QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC).toLocalTime(),
                        .htmlContent = "<p>Hi there</p>",
                        .to = {"me@x.com"},
                        .cc = {"bob@y.org"},
                        .internetMessageId = "<m1@example.com>",
                        .hasAttachments = true,
                    }));
}

TEST(GraphCodecRead, ATextBodyGivesOnlyTextContentWhateverTheCase)
{
    // The type is written "Text" here and "html" above; the comparison must ignore case, or this
    // body would be lost.
    const auto data = GraphCodec::parseMessage(json(R"({"id":"m","body":{"contentType":"Text","content":"plain"}})"));

    EXPECT_EQ(data.textContent, "plain");
    EXPECT_EQ(data.htmlContent, std::nullopt);
}

TEST(GraphCodecRead, MissingOrNullPartsReadAsAbsent)
{
    // A null, a date that cannot be parsed and a body type that is neither text nor html are all
    // dropped without an error. One odd field must not make the whole message unreadable.
    const auto data = GraphCodec::parseMessage(json(R"({"id":"m","from":null,"subject":null,)"
                                                    R"("receivedDateTime":"yesterday","ccRecipients":null,)"
                                                    R"("body":{"contentType":"rtf","content":"x"}})"));

    EXPECT_EQ(data, GraphMessageData{.id = "m"});
}

TEST(GraphCodecRead, AMessageWithoutIdIsATypeError)
{
    // The id is the exception to that tolerance, since a message without it could not be stored or
    // asked for again.
    EXPECT_THROW(GraphCodec::parseMessage(json(R"({"subject":"x"})")), JsonTypeException);
}

TEST(GraphCodecRead, MapsAttachmentsWithDefaultsForNameAndSize)
{
    // The second entry has neither name nor size and gets "attachment" and 0. The order of the
    // input is kept.
    const auto attachments = GraphCodec::mapAttachments({
        json(R"({"id":"a1","name":"plan.pdf","contentType":"application/pdf","size":2048})"),
        json(R"({"id":"a2","contentType":"message/rfc822"})"),
    });

    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0], (MailAttachment{.id = "a1", .filename = "plan.pdf", .mimeType = "application/pdf", .sizeBytes = 2048}));
    EXPECT_EQ(attachments[1], (MailAttachment{.id = "a2", .filename = "attachment", .mimeType = "message/rfc822", .sizeBytes = 0}));
}

// --- building ---------------------------------------------------------------

TEST(GraphCodecBuild, ADraftUpdateReplacesSubjectBodyAndAllRecipientLists)
{
    // The empty cc and bcc lists are sent on purpose: a PATCH leaves absent fields as they are, so
    // leaving them out would keep recipients that Graph had put in the draft.
    const DraftMessage draft{.to = {"a@x.com", "b@x.com"}, .subject = "Re: Plans", .plainText = "Sure", .kind = DraftKind::reply};

    EXPECT_EQ(text(GraphCodec::buildDraftUpdate(draft)),
              R"({"subject":"Re: Plans","body":{"contentType":"Text","content":"Sure"},)"
              R"("toRecipients":[{"emailAddress":{"address":"a@x.com"}},{"emailAddress":{"address":"b@x.com"}}],)"
              R"("ccRecipients":[],"bccRecipients":[]})");
}

TEST(GraphCodecBuild, ADraftUpdateWithoutSubjectSendsTheHtmlBody)
{
    // Without a subject the key is left out, so the draft keeps the one it has. When there is
    // HTML, it alone is sent and the plain text "Hi" is dropped.
    const DraftMessage draft{.cc = {"c@x.com"}, .plainText = "Hi", .html = "<p>Hi</p>"};

    EXPECT_EQ(text(GraphCodec::buildDraftUpdate(draft)),
              R"({"body":{"contentType":"HTML","content":"<p>Hi</p>"},"toRecipients":[],)"
              R"("ccRecipients":[{"emailAddress":{"address":"c@x.com"}}],"bccRecipients":[]})");
}

TEST(GraphCodecBuild, AMinimalSendPayloadHasOnlySubjectBodyAndTo)
{
    // Here empty cc, bcc and attachment lists are left out, unlike in a draft update: a new
    // message has no earlier values to overwrite.
    const DraftMessage draft{.to = {"a@x.com"}, .subject = "Hello", .plainText = "Hi"};

    EXPECT_EQ(text(GraphCodec::buildSendPayload(draft)),
              R"({"message":{"subject":"Hello","body":{"contentType":"Text","content":"Hi"},)"
              R"("toRecipients":[{"emailAddress":{"address":"a@x.com"}}]},"saveToSentItems":true})");
}

TEST(GraphCodecBuild, AFullSendPayloadKeepsItsKeyOrderAndAttachmentOrder)
{
    // An empty "to" list is still written. The quote and the line break must be escaped, while the
    // umlaut and the sharp s stay as plain UTF-8. The names run from b to a, which shows that
    // attachments are not sorted.
    const DraftMessage draft{.to = {},
                             .cc = {"c@x.com"},
                             .bcc = {"d@x.com"},
                             .plainText = "Hi",
                             .html = QString::fromUtf8("<p>Grüße \"and\"\nbye</p>"),
                             .attachments = {{.name = "b.txt", .bytes = "BB"}, {.name = "a.txt", .bytes = "A"}}};

    EXPECT_EQ(text(GraphCodec::buildSendPayload(draft)),
              "{\"message\":{\"body\":{\"contentType\":\"HTML\",\"content\":\"<p>Grüße \\\"and\\\"\\nbye</p>\"},"
              "\"toRecipients\":[],\"ccRecipients\":[{\"emailAddress\":{\"address\":\"c@x.com\"}}],"
              "\"bccRecipients\":[{\"emailAddress\":{\"address\":\"d@x.com\"}}],\"attachments\":["
              "{\"@odata.type\":\"#microsoft.graph.fileAttachment\",\"name\":\"b.txt\",\"contentBytes\":\"QkI=\"},"
              "{\"@odata.type\":\"#microsoft.graph.fileAttachment\",\"name\":\"a.txt\",\"contentBytes\":\"QQ==\"}]},"
              "\"saveToSentItems\":true}");
}

TEST(GraphCodecBuild, AFileAttachmentCarriesItsBytesInStandardBase64)
{
    // These two bytes encode to "+/8=", with both characters in which standard Base64 differs from
    // the URL-safe alphabet, where they would be '-' and '_'.
    EXPECT_EQ(text(GraphCodec::buildFileAttachment({.name = "x.bin", .bytes = QByteArray("\xfb\xff", 2)})),
              R"({"@odata.type":"#microsoft.graph.fileAttachment","name":"x.bin","contentBytes":"+/8="})");
}

} // namespace
} // namespace ostrel
