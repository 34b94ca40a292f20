// Message resources shaped like real ones (odd charsets, deep nesting, missing
// or mistyped parts), read through the codecs end to end.
#include "core/errors/json_type_exception.h"
#include "features/mail/data/gmail/gmail_codec.h"
#include "features/mail/data/graph/graph_codec.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A file that cannot be opened is recorded as a non-fatal failure and read as an empty object, so
// the calling test runs on and may report follow-up mismatches. Content that is not valid JSON
// also ends up as an empty object, but without a failure of its own.
QJsonObject fixture(const QString& name)
{
    QFile file(QStringLiteral(OSTREL_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// readGmail fills this by position, so the order of the members must match the order of its
// initializers.
struct GmailRead {
    GmailMessageMeta meta;
    GmailBody body;
    GmailThreading threading;
    QList<MailAttachment> attachments;
};

// Runs all four parsers over the same resource, in the order written, because a braced list is
// evaluated left to right. An exception from one of them leaves this function, so a test expecting
// a throw does not learn which parser raised it.
GmailRead readGmail(const QString& name)
{
    const auto message = fixture(QStringLiteral("gmail/") + name);
    return {GmailCodec::parseMetadata(message), GmailCodec::parseBody(message), GmailCodec::parseThreading(message),
            GmailCodec::parseAttachments(message)};
}

// Keeps the order of the attachments, so comparing the result also checks the order in which parts
// are listed.
QStringList names(const QList<MailAttachment>& attachments)
{
    QStringList list;
    for (const auto& attachment : attachments) {
        list.append(attachment.filename);
    }
    return list;
}

TEST(GmailFixtures, LegacyCharsetsDecodeInTheCharsetEachPartNames)
{
    const auto read = readGmail("latin1_alternative.json");

    EXPECT_EQ(read.meta.fromAddress, "rene.dupre@exemple.fr");
    // The encoded word is expected untouched: parseMetadata hands the header on as it came, while
    // the body texts below are decoded.
    EXPECT_EQ(read.meta.fromDisplay, "=?ISO-8859-1?Q?Ren=E9_Dupr=E9?=");
    // The milliseconds stand for 2024-10-27 00:59:59 UTC, one second before summer time ends in
    // the European Union, when local clock times there occur twice.
    EXPECT_EQ(read.meta.sentAt, QDateTime::fromMSecsSinceEpoch(1729990799000LL));
    EXPECT_EQ(read.body.plainText, QString::fromUtf8("Café crème"));
    EXPECT_EQ(read.body.html, QString::fromUtf8("<p>“quoted”</p>"));
    EXPECT_EQ(read.threading.messageId, "<20241027005959.1234@exemple.fr>");
    EXPECT_TRUE(read.threading.to.isEmpty());
    EXPECT_TRUE(read.attachments.isEmpty());
}

TEST(GmailFixtures, ASignedMessageYieldsItsNestedBodiesAndEveryNamedPart)
{
    const auto read = readGmail("signed_mixed_inline_image.json");

    // The comma belongs to the name and must not be taken for the end of an address.
    EXPECT_EQ(read.meta.fromDisplay, "Accounts, Billing");
    EXPECT_EQ(read.body.plainText, QString::fromUtf8("Invoice attached — thanks"));
    EXPECT_EQ(read.body.html, QString::fromUtf8(R"(<p>Invoice attached — <img src="cid:logo"></p>)"));
    EXPECT_EQ(read.threading.cc, QStringList({"ann@x.example", "bob@y.example"}));
    EXPECT_EQ(read.threading.references, QStringList({"<a@vendor.example>", "<b@vendor.example>"}));
    // The picture and the signature file are listed beside the PDF, so index 1 below is the
    // invoice.
    EXPECT_EQ(names(read.attachments), QStringList({"image001.png", "Invoice 2024-118.pdf", "smime.p7s"}));
    EXPECT_EQ(read.attachments[1].sizeBytes, 81234);
}

TEST(GmailFixtures, AnInviteReadsOnlyItsTextAndItsFile)
{
    const auto read = readGmail("calendar_invite.json");

    EXPECT_EQ(read.body.plainText, "Review");
    // No HTML body is nullopt, which is distinct from an HTML body that is an empty string.
    EXPECT_EQ(read.body.html, std::nullopt);
    EXPECT_EQ(names(read.attachments), QStringList({"invite.ics"}));
}

TEST(GmailFixtures, ADraftWithoutPayloadReadsAsEmpty)
{
    const auto read = readGmail("draft_without_payload.json");

    // The time is expected to be the epoch, not an invalid QDateTime; the members not named here
    // must keep their defaults.
    EXPECT_EQ(read.meta, (GmailMessageMeta{.id = "18draft", .sentAt = QDateTime::fromMSecsSinceEpoch(0)}));
    EXPECT_EQ(read.body, GmailBody{});
    EXPECT_EQ(read.threading, GmailThreading{});
    EXPECT_TRUE(read.attachments.isEmpty());
}

TEST(GmailFixtures, MistypedPartsAreSkippedNotFatal)
{
    const auto read = readGmail("odd_shapes.json");

    EXPECT_EQ(read.meta.fromAddress, "");
    EXPECT_EQ(read.body.plainText, "Ok");
    // Fatal on purpose, since the next line indexes the list.
    ASSERT_EQ(read.attachments.size(), 1);
    EXPECT_EQ(read.attachments[0], (MailAttachment{.id = "z1", .filename = "a.zip", .mimeType = "application/zip"}));
}

TEST(GmailFixtures, MissingRequiredFieldsFailWithATypeError)
{
    // Unlike the mistyped parts above, which are skipped, a problem in these fields must stop the
    // reading.
    EXPECT_THROW(readGmail("missing_id.json"), JsonTypeException);
    EXPECT_THROW(readGmail("textual_internal_date.json"), JsonTypeException);
}

TEST(GraphFixtures, AnHtmlMessageWithoutFromKeepsOnlyUsableRecipients)
{
    const auto data = GraphCodec::parseMessage(fixture("graph/html_without_from.json"));

    EXPECT_EQ(data.fromAddress, "");
    // Without a sender the name is nullopt; the meeting request below has a sender whose name is
    // the empty string.
    EXPECT_EQ(data.fromDisplay, std::nullopt);
    EXPECT_EQ(data.to, QStringList({"me@contoso.com"}));
    // Equality compares the instant, so the conversion to local time does not make the check
    // depend on the machine's time zone.
    EXPECT_EQ(data.receivedDateTime, QDateTime(QDate(2024, 10, 27), QTime(0, 59, 59), Qt::UTC).toLocalTime());
    EXPECT_EQ(data.textContent, std::nullopt);
    // Stops the test here when there is no HTML, because the next line dereferences the optional.
    ASSERT_TRUE(data.htmlContent);
    EXPECT_TRUE(data.htmlContent->contains(QString::fromUtf8("für")));
    EXPECT_EQ(data.internetMessageId, std::nullopt);
}

TEST(GraphFixtures, AMeetingRequestReadsAsATextMessage)
{
    const auto data = GraphCodec::parseMessage(fixture("graph/meeting_request.json"));

    EXPECT_EQ(data.fromAddress, "organizer@contoso.com");
    EXPECT_EQ(data.fromDisplay, "");
    EXPECT_EQ(data.subject, std::nullopt);
    EXPECT_EQ(data.receivedDateTime, std::nullopt);
    // The line break stays CRLF; the codec does not normalize it.
    EXPECT_EQ(data.textContent, "Weekly sync\r\nJoin online");
    EXPECT_TRUE(data.to.isEmpty());
    EXPECT_TRUE(data.hasAttachments);
}

TEST(GraphFixtures, AMessageWithoutIdFailsWithATypeError)
{
    EXPECT_THROW(GraphCodec::parseMessage(fixture("graph/missing_id.json")), JsonTypeException);
}

} // namespace
} // namespace ostrel
