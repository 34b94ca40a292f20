/*
 * Decodes raw messages, from fixture files or built inline, and checks the resulting headers,
 * bodies and attachment list. The part ids that decodeMimeMessage gives to attachments are the
 * keys mimePartContent takes, so several tests decode a message and then fetch a part from the
 * same bytes. Much of the input is damaged or mislabelled, and there the tests expect whatever is
 * readable to be kept and the rest to be absent, not invented.
 */
#include "features/mail/data/mime/mime_message_decoder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A file that cannot be opened fails the test but does not stop it: the decoder then gets empty
// bytes.
QByteArray mimeFixture(const char* name)
{
    QFile file(QStringLiteral(OSTREL_TEST_DATA_DIR "/mime/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Passes a fixed id, which the decoder must hand back as remoteId.
MailMessage decodeFixture(const char* name)
{
    return decodeMimeMessage(mimeFixture(name), QStringLiteral("42"));
}

TEST(MimeMessageDecoder, ReadsHeadersAndThePlainBody)
{
    const auto message = decodeFixture("plain_with_headers.eml");

    EXPECT_EQ(message.remoteId, u"42");
    EXPECT_EQ(message.fromAddress, u"ann@example.test");
    EXPECT_EQ(message.fromDisplay, u"Ann Example");
    EXPECT_EQ(message.subject, QString::fromUtf8("Grüße aus Köln and Jäger"));
    // Groups are flattened, empty groups contribute nothing, all lower-cased.
    EXPECT_EQ(message.to, (QStringList{u"bob@example.test"_qs, u"carol@example.test"_qs, u"dave@example.test"_qs}));
    EXPECT_EQ(message.cc, QStringList{u"erin@example.test"_qs});
    // The fixture's time is given in UTC and compared as an instant, so the machine's time zone
    // does not matter.
    EXPECT_EQ(message.sentAt, QDateTime::fromString(u"2026-03-03T08:05:00Z"_qs, Qt::ISODate).toLocalTime());
    // Folded onto its own line and padded: trimmed, brackets kept.
    EXPECT_EQ(message.rfcMessageId, u"<20260303.abc@example.test>");
    EXPECT_EQ(message.references, (QStringList{u"<first@example.test>"_qs, u"<second@example.test>"_qs,
                                               u"<third@example.test>"_qs}));
    EXPECT_EQ(message.plainText, QString::fromUtf8("Hallo Bob,\nschöne Grüße.\n"));
    EXPECT_FALSE(message.html);
    EXPECT_TRUE(message.attachments.isEmpty());
}

TEST(MimeMessageDecoder, NumbersAttachmentsAsImapPartsAndListsNamedInlineFiles)
{
    const auto message = decodeFixture("nested_attachments.eml");

    // Ids follow the nesting: the bodies sit inside part 1 (the plain text is 1.1), the PDF is 2,
    // and 3.1 and 3.2 are the children of part 3. The PDF's size of 12 is its decoded length, and
    // a listed part without a name is called "attachment".
    EXPECT_EQ(message.plainText, u"Plain body");
    EXPECT_EQ(message.html, u"<p>HTML body</p>");
    // The inline logo has a name, so it is a file; the second unnamed text part is neither.
    const QList<MailAttachment> expected{
        {.id = u"2"_qs, .filename = u"report.pdf"_qs, .mimeType = u"application/pdf"_qs, .sizeBytes = 12},
        {.id = u"3.1"_qs, .filename = u"logo.png"_qs, .mimeType = u"image/png"_qs, .sizeBytes = 0},
        {.id = u"3.2"_qs, .filename = u"attachment"_qs, .mimeType = u"text/plain"_qs, .sizeBytes = 0},
    };
    EXPECT_EQ(message.attachments, expected);
}

// Leaves as real-world mail writes them: which become the body and which are
// listed as attachments.
struct LeafCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* headers;
    bool isBody;
    bool listed;
};

// In each case the leaf is either the body or a listed file, not both. A name turns even text into
// a file, while a missing or broken type falls back to text.
const LeafCase kLeafCases[] = {
    {"InlinePdfWithName", "Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"a.pdf\"", false, true},
    {"ImageWithoutDisposition", "Content-Type: image/jpeg", false, true},
    {"NamedTextIsAFile", "Content-Type: text/plain; name=\"notes.txt\"", false, true},
    {"TextWithoutSubtype", "Content-Type: text", true, false},
    {"EmptyType", "Content-Type: ", true, false},
    {"BrokenType", "Content-Type: ;;;", true, false},
};

class MimeLeaf : public ::testing::TestWithParam<LeafCase> {};

TEST_P(MimeLeaf, IsBodyOrListedAsTheCaseSays)
{
    // The case's headers carry no line end of their own; the literal after them ends the last one
    // and adds the blank line that starts the body.
    const QByteArray raw = QByteArrayLiteral("From: a@example.test\r\nSubject: s\r\nMIME-Version: 1.0\r\n")
        + GetParam().headers + QByteArrayLiteral("\r\n\r\nhello\r\n");
    const auto message = decodeMimeMessage(raw, u"5"_qs);
    // The body is sent with CRLF and expected with a bare LF. Comparing to a bool first lets one
    // line cover both outcomes: an absent text is simply unequal.
    EXPECT_EQ(message.plainText == u"hello\n"_qs, GetParam().isBody);
    EXPECT_EQ(message.attachments.size(), GetParam().listed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MimeLeaf, ::testing::ValuesIn(kLeafCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MimeMessageDecoder, CallsTheBodyOfASinglePartMessagePartOne)
{
    const auto message = decodeFixture("single_part_attachment.eml");

    ASSERT_EQ(message.attachments.size(), 1);
    EXPECT_EQ(message.attachments[0],
              (MailAttachment{.id = u"1"_qs, .filename = u"scan.bin"_qs, .mimeType = u"application/octet-stream"_qs}));
    // The length is given because the first byte is NUL, where a plain C string would already end.
    EXPECT_EQ(mimePartContent(mimeFixture("single_part_attachment.eml"), u"1"_qs), QByteArray("\x00\x01\x02\x03", 4));
    EXPECT_FALSE(message.sentAt);
}

TEST(MimeMessageDecoder, DecodesEncodedNamesAndListsAttachedMessages)
{
    const auto message = decodeFixture("encoded_names.eml");

    EXPECT_EQ(message.fromDisplay, QString::fromUtf8("Élodíe Müller"));
    ASSERT_EQ(message.attachments.size(), 3);
    EXPECT_EQ(message.attachments[0].filename, QString::fromUtf8("Rechnung März.pdf"));
    EXPECT_EQ(message.attachments[1].filename, QString::fromUtf8("übersicht Q1.csv"));
    EXPECT_EQ(message.attachments[2].id, u"4");
    EXPECT_EQ(message.attachments[2].mimeType, u"message/rfc822");
    // An attached message is listed as a single file, and its content is the whole inner message,
    // headers included.
    const auto forwarded = mimePartContent(mimeFixture("encoded_names.eml"), u"4"_qs);
    ASSERT_TRUE(forwarded);
    EXPECT_TRUE(forwarded->contains("Subject: Forwarded"));
    EXPECT_TRUE(forwarded->contains("Inner body"));
}

TEST(MimeMessageDecoder, ReadsUnknownAndLegacyCharsetsWithoutLosingText)
{
    const auto message = decodeFixture("bad_charsets.eml");

    EXPECT_EQ(message.plainText, QString::fromUtf8("Café crème"));
    EXPECT_EQ(message.html, QString::fromUtf8("<p>€ 5 “quoted”</p>"));
}

TEST(MimeMessageDecoder, MislabelledTextIsGuessedLikeUnlabelledText)
{
    const auto message = decodeFixture("invalid_utf8.eml");
    ASSERT_TRUE(message.plainText);
    EXPECT_TRUE(message.plainText->startsWith(u"ok "));
    EXPECT_TRUE(message.plainText->endsWith(u" end\n"));
    // Decoding the bytes strictly as the UTF-8 they claim to be would leave such characters in the
    // text.
    EXPECT_FALSE(message.plainText->contains(QChar::ReplacementCharacter)) << "no row of replacement characters";
    EXPECT_TRUE(message.to.isEmpty());

    for (const char* charset : {"us-ascii", "utf-8"}) {
        // The bytes 0xE9 and 0xE8 fit neither label: both lie outside ASCII, and in UTF-8 each
        // would need continuation bytes, where a space and an "m" follow. Read as Latin-1 they are
        // é and è.
        const QByteArray raw = QByteArrayLiteral("From: a@example.test\r\nContent-Type: text/plain; charset=")
            + charset + QByteArrayLiteral("\r\nContent-Transfer-Encoding: 8bit\r\n\r\nCaf\xe9 cr\xe8me\r\n");
        EXPECT_EQ(decodeMimeMessage(raw, u"1"_qs).plainText, QString::fromUtf8("Café crème\n")) << charset;
    }
}

TEST(MimeMessageDecoder, ASenderWithAnEmptyAddressKeepsItsName)
{
    const auto message = decodeMimeMessage(
        QByteArrayLiteral("From: MAILER DAEMON <>\r\nSubject: Undelivered\r\n\r\nbounce\r\n"), u"3"_qs);
    EXPECT_EQ(message.fromDisplay, u"MAILER DAEMON");
    EXPECT_EQ(message.fromAddress, QString());
}

TEST(MimeMessageDecoder, KeepsWhatCanBeReadOfATruncatedMultipart)
{
    const auto raw = mimeFixture("unterminated_multipart.eml");
    const auto message = decodeMimeMessage(raw, u"7"_qs);

    EXPECT_EQ(message.plainText, u"First part survives"_qs);
    ASSERT_EQ(message.attachments.size(), 1);
    EXPECT_EQ(message.attachments[0].id, u"2");
    EXPECT_EQ(message.attachments[0].filename, u"cut.zip");
    // Reading the list and fetching content must number a cut-off message alike, or the listed id
    // would lead nowhere.
    EXPECT_TRUE(mimePartContent(raw, u"2"_qs));
}

TEST(MimeMessageDecoder, ReadsAMultipartWithoutBoundaryAsText)
{
    const auto message = decodeFixture("missing_boundary.eml");

    EXPECT_EQ(message.fromAddress, u"noboundary@example.test");
    EXPECT_FALSE(message.sentAt) << "an unreadable Date is absent, not a made-up time";
    EXPECT_TRUE(message.attachments.isEmpty());
}

TEST(MimeMessageDecoder, InputThatIsNoMessageKeepsItsTextAsTheBody)
{
    const auto message = decodeMimeMessage(mimeFixture("no_headers.eml"), u"9"_qs);
    EXPECT_EQ(message.remoteId, u"9");
    // Tests for a value before looking into it, so an absent body fails the check and is not
    // dereferenced.
    EXPECT_TRUE(message.plainText && !message.plainText->isEmpty());
    EXPECT_FALSE(message.subject);
    EXPECT_TRUE(message.fromAddress.isEmpty());

    EXPECT_FALSE(decodeMimeMessage(QByteArray(), u"9"_qs).plainText) << "nothing to read is no body";
}

TEST(MimeMessageDecoder, FindsNoContentForPartsThatAreNotLeaves)
{
    const auto raw = mimeFixture("nested_attachments.eml");

    // These are the 12 bytes counted as the PDF's size above.
    EXPECT_EQ(mimePartContent(raw, u"2"_qs), QByteArray("%PDF-1.4\n%\xe2\xe3"));
    EXPECT_EQ(mimePartContent(raw, u"1.1"_qs), QByteArray("Plain body"));
    // "1" and "3" are containers, "9" is past the last part, "2.1" asks for a child of a leaf, and
    // "" and "0" name no part, as numbering starts at 1. The answer is an empty optional in each
    // case, not empty content.
    for (const auto* missing : {"1", "3", "9", "2.1", "", "0"}) {
        EXPECT_FALSE(mimePartContent(raw, QString::fromLatin1(missing))) << missing;
    }
}

} // namespace
} // namespace ostrel
