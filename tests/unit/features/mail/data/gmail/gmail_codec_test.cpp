#include "core/errors/json_type_exception.h"
#include "features/mail/data/gmail/gmail_codec.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <ostream>

namespace ostrel {
namespace {

QString base64Url(const QByteArray& bytes)
{
    // Gmail leaves the padding off.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QJsonObject textPart(const QString& mimeType, const QString& text)
{
    const auto bytes = text.toUtf8();
    return {{"mimeType", mimeType},
            {"filename", ""},
            {"body", QJsonObject{{"size", bytes.size()}, {"data", base64Url(bytes)}}}};
}

QJsonObject multipart(const QString& mimeType, const QJsonArray& parts)
{
    return {{"mimeType", mimeType}, {"filename", ""}, {"body", QJsonObject{{"size", 0}}}, {"parts", parts}};
}

QJsonObject filePart(const QString& filename, const QJsonObject& body, const QString& mimeType = "application/pdf")
{
    return {{"mimeType", mimeType}, {"filename", filename}, {"body", body}};
}

QJsonArray headers(std::initializer_list<std::pair<QString, QString>> entries)
{
    QJsonArray list;
    for (const auto& [name, value] : entries) {
        list.append(QJsonObject{{"name", name}, {"value", value}});
    }
    return list;
}

QJsonObject message(QJsonObject payload, const QJsonArray& headerList = {})
{
    payload.insert("headers", headerList);
    return {{"id", "18c2f0a"}, {"threadId", "18c2f00"}, {"payload", payload}};
}

QJsonObject withHeaders(std::initializer_list<std::pair<QString, QString>> entries)
{
    return message(textPart("text/plain", "x"), headers(entries));
}

// --- metadata ---------------------------------------------------------------

struct FromCase {
    std::string name;
    QString header;
    QString address;
    std::optional<QString> display;

    friend void PrintTo(const FromCase& fromCase, std::ostream* out) { *out << fromCase.name; }
};

class GmailFrom : public ::testing::TestWithParam<FromCase> {};

TEST_P(GmailFrom, SplitsAddressAndDisplayName)
{
    const auto meta = GmailCodec::parseMetadata(withHeaders({{"From", GetParam().header}}));

    EXPECT_EQ(meta.fromAddress, GetParam().address);
    EXPECT_EQ(meta.fromDisplay, GetParam().display);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, GmailFrom,
    ::testing::Values(FromCase{"quotedName", R"("Ann Lee" <ANN.Lee@Example.COM>)", "ann.lee@example.com", "Ann Lee"},
                      FromCase{"bareName", "  Ann Lee   <ann@example.com> ", "ann@example.com", "Ann Lee"},
                      FromCase{"commaInQuotedName", R"("Lee, Ann" <ann@example.com>)", "ann@example.com", "Lee, Ann"},
                      FromCase{"emptyQuotedName", R"("" <ann@example.com>)", "ann@example.com", std::nullopt},
                      FromCase{"angleOnly", "<Ann@Example.com>", "ann@example.com", std::nullopt},
                      FromCase{"bareAddress", "  ANN@EXAMPLE.COM ", "ann@example.com", std::nullopt},
                      FromCase{"empty", "", "", std::nullopt},
                      FromCase{"openQuoteOnly", R"("Ann <ann@example.com>)", "ann@example.com", "Ann"},
                      FromCase{"closeQuoteOnly", R"(Ann" <ann@example.com>)", "ann@example.com", "Ann"},
                      FromCase{"quoteInsideName", R"(An"n <Ann@example.com>)", R"(an"n <ann@example.com>)",
                               std::nullopt},
                      FromCase{"textAfterTheAddress", "Ann <ann@example.com> x", "ann <ann@example.com> x",
                               std::nullopt},
                      FromCase{"emptyAngles", "Ann <>", "ann <>", std::nullopt},
                      FromCase{"angleInsideTheAddress", "Ann <a<b@example.com>", "a<b@example.com", "Ann"},
                      // Long runs of spaces, which a backtracking reading takes minutes over.
                      FromCase{"spacesBeforeAnUnclosedQuote", QString(200000, u' ') + R"("Ann" x <ann@example.com>)",
                               R"("ann" x <ann@example.com>)", std::nullopt},
                      FromCase{"spacesInsideAQuote", R"(")" + QString(200000, u' ') + R"(Ann"" <ann@example.com>)",
                               R"(")" + QString(200000, u' ') + R"(ann"" <ann@example.com>)", std::nullopt},
                      FromCase{"spacesAroundAName", QString(200000, u' ') + R"("Ann")" + QString(200000, u' ')
                                   + "<ann@example.com>",
                               "ann@example.com", "Ann"}),
    [](const auto& info) { return info.param.name; });

TEST(GmailMetadata, AMessageWithoutFromHasAnEmptyAddress)
{
    const auto meta = GmailCodec::parseMetadata(withHeaders({{"Subject", "x"}}));

    EXPECT_EQ(meta.fromAddress, "");
    EXPECT_EQ(meta.fromDisplay, std::nullopt);
}

TEST(GmailMetadata, TheLaterOfRepeatedHeadersWinsWhateverTheirCase)
{
    const auto meta = GmailCodec::parseMetadata(withHeaders({{"Subject", "first"}, {"SUBJECT", "second"}}));

    EXPECT_EQ(meta.id, "18c2f0a");
    EXPECT_EQ(meta.subject, "second");
}

TEST(GmailMetadata, ReadsTheInternalDateAsMillisecondsSinceTheEpoch)
{
    auto resource = withHeaders({});
    resource.insert("internalDate", "1700000000123");

    const auto meta = GmailCodec::parseMetadata(resource);

    EXPECT_EQ(meta.sentAt, QDateTime::fromMSecsSinceEpoch(1700000000123LL));
    EXPECT_EQ(meta.subject, std::nullopt);
}

TEST(GmailMetadata, WithoutAnInternalDateThereIsNoDate)
{
    EXPECT_EQ(GmailCodec::parseMetadata(withHeaders({})).sentAt, std::nullopt);
}

TEST(GmailMetadata, AnInternalDateThatIsNotADecimalIntegerFails)
{
    for (const QJsonValue& value : {QJsonValue("17e11"), QJsonValue(""), QJsonValue(1700000000123.0)}) {
        auto resource = withHeaders({});
        resource.insert("internalDate", value);
        EXPECT_THROW(GmailCodec::parseMetadata(resource), JsonTypeException);
    }
}

TEST(GmailMetadata, AMessageWithoutIdFailsNamingTheField)
{
    auto resource = withHeaders({});
    resource.remove("id");

    try {
        GmailCodec::parseMetadata(resource);
        FAIL() << "no exception";
    } catch (const JsonTypeException& error) {
        EXPECT_STREQ(error.what(), "JsonTypeException: \"id\" of the Gmail message is missing");
    }
}

// --- body -------------------------------------------------------------------

TEST(GmailBody, FindsPlainTextAfterHtmlInAnAlternative)
{
    const auto body = GmailCodec::parseBody(
        message(multipart("multipart/alternative", {textPart("text/html", "<p>Hi</p>"), textPart("text/plain", "Hi")})));

    EXPECT_EQ(body.plainText, "Hi");
    EXPECT_EQ(body.html, "<p>Hi</p>");
}

TEST(GmailBody, TheFirstPartOfEachKindWinsDepthFirst)
{
    const auto tree = multipart(
        "multipart/mixed",
        {multipart("multipart/alternative", {textPart("text/plain", "inner plain"), textPart("text/html", "inner html")}),
         textPart("text/plain", "outer plain"), textPart("text/html", "outer html")});

    const auto body = GmailCodec::parseBody(message(tree));

    EXPECT_EQ(body.plainText, "inner plain");
    EXPECT_EQ(body.html, "inner html");
}

TEST(GmailBody, ASinglePartMessageCarriesItsBodyInThePayload)
{
    const auto body = GmailCodec::parseBody(message(textPart("text/html", "<b>only</b>")));

    EXPECT_EQ(body.plainText, std::nullopt);
    EXPECT_EQ(body.html, "<b>only</b>");
}

TEST(GmailBody, DecodesBase64UrlWithOrWithoutPadding)
{
    // "ü>?" is "w7w+Pw==" in standard base64.
    for (const auto* data : {"w7w-Pw", "w7w-Pw=="}) {
        auto part = textPart("text/plain", "");
        part.insert("body", QJsonObject{{"data", data}});
        EXPECT_EQ(GmailCodec::parseBody(message(part)).plainText, QString::fromUtf8("ü>?")) << data;
    }
}

struct CharsetCase {
    std::string name;
    // The part's Content-Type header; none when empty.
    QString contentType;
    QByteArray bytes;
    QString text;

    friend void PrintTo(const CharsetCase& charsetCase, std::ostream* out) { *out << charsetCase.name; }
};

class GmailBodyCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(GmailBodyCharset, ReadsThePartInTheCharsetItNames)
{
    auto part = textPart("text/plain", "");
    part.insert("body", QJsonObject{{"data", base64Url(GetParam().bytes)}});
    if (!GetParam().contentType.isEmpty()) {
        part.insert("headers", headers({{"Content-Type", GetParam().contentType}}));
    }
    // Inside an alternative, so that the part's headers are its own.
    const auto resource = message(multipart("multipart/alternative", {part, textPart("text/html", "<p>x</p>")}),
                                  headers({{"Content-Type", "multipart/alternative; boundary=b"}}));

    EXPECT_EQ(GmailCodec::parseBody(resource).plainText, GetParam().text);
}

// Mislabelled and unlabelled text that is not UTF-8 gets the 8-bit guess,
// never replacement characters.
INSTANTIATE_TEST_SUITE_P(
    Labels, GmailBodyCharset,
    ::testing::Values(
        CharsetCase{"latin1", R"(text/plain; charset="iso-8859-1")", "Caf\xe9 cr\xe8me", u"Café crème"_qs},
        CharsetCase{"windows1252", "text/plain; charset=Windows-1252", "\x93quoted\x94 \x80", u"“quoted” €"_qs},
        CharsetCase{"koi8r", "text/plain; charset=koi8-r", "\xf0\xd2\xc9\xd7\xc5\xd4", u"Привет"_qs},
        CharsetCase{"utf8", "text/plain; charset=utf-8", "Caf\xc3\xa9", u"Café"_qs},
        CharsetCase{"utf8LabelOnLatin1", "text/plain; charset=utf-8", "Caf\xe9", u"Café"_qs},
        CharsetCase{"asciiLabelOnLatin1", "text/plain; charset=us-ascii", "Caf\xe9", u"Café"_qs},
        CharsetCase{"unknownLabel", "text/plain; charset=x-no-such-charset", "Caf\xc3\xa9", u"Café"_qs},
        CharsetCase{"unknownLabelOnLatin1", "text/plain; charset=x-no-such-charset", "Caf\xe9", u"Café"_qs},
        CharsetCase{"noCharset", "text/plain", "Caf\xc3\xa9", u"Café"_qs},
        CharsetCase{"noHeader", "", "Caf\xc3\xa9", u"Café"_qs},
        CharsetCase{"noHeaderOnLatin1", "", "Caf\xe9", u"Café"_qs}),
    [](const auto& info) { return info.param.name; });

TEST(GmailBody, MediaTypesCompareWithoutCase)
{
    EXPECT_EQ(GmailCodec::parseBody(message(textPart("Text/Plain", "x"))).plainText, "x");
}

// --- threading --------------------------------------------------------------

TEST(GmailThreading, ReadsMessageIdReferencesAndRecipients)
{
    const auto threading = GmailCodec::parseThreading(withHeaders({
        {"Message-ID", "  <abc@mail.example.com> "},
        {"References", "<a@x>\r\n <b@x>\t<c@x> "},
        {"To", R"("Lee, Ann" <ANN@X.COM>, bob@y.org, Undisclosed recipients:;)"},
    }));

    EXPECT_EQ(threading.messageId, "<abc@mail.example.com>");
    EXPECT_EQ(threading.references, QStringList({"<a@x>", "<b@x>", "<c@x>"}));
    EXPECT_EQ(threading.to, QStringList({"ann@x.com", "bob@y.org"}));
    EXPECT_TRUE(threading.cc.isEmpty());
}

TEST(GmailThreading, MissingHeadersGiveNothing)
{
    const auto threading = GmailCodec::parseThreading(QJsonObject{{"id", "m"}});

    EXPECT_EQ(threading, GmailThreading{});
}

// --- attachments ------------------------------------------------------------

TEST(GmailAttachments, CountsOnlyNamedPartsWithAnAttachmentId)
{
    const auto tree = multipart(
        "multipart/mixed",
        {textPart("text/plain", "body"),
         filePart("", QJsonObject{{"attachmentId", "unnamed"}, {"size", 10}}),
         filePart("inline.txt", QJsonObject{{"data", base64Url("inline")}, {"size", 6}}, "text/plain"),
         multipart("multipart/related",
                   {filePart("logo.png", QJsonObject{{"attachmentId", "A2"}, {"size", 2048}}, "image/png")}),
         filePart("report.pdf", QJsonObject{{"attachmentId", "A3"}})});

    const auto attachments = GmailCodec::parseAttachments(message(tree));

    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0], (MailAttachment{.id = "A2", .filename = "logo.png", .mimeType = "image/png", .sizeBytes = 2048}));
    EXPECT_EQ(attachments[1], (MailAttachment{.id = "A3", .filename = "report.pdf", .mimeType = "application/pdf", .sizeBytes = 0}));
}

// --- raw message ------------------------------------------------------------

QString decodedRaw(const DraftMessage& draft)
{
    const auto raw = GmailCodec::buildRawMessage(draft, "me@example.com");
    const auto decoded = QByteArray::fromBase64Encoding(raw.toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(decoded) << "not base64url";
    return QString::fromUtf8(*decoded);
}

QString crlfLines(const QStringList& lines)
{
    return lines.join("\r\n");
}

TEST(GmailRawMessage, PlainTextWithoutAttachmentsHasTwoContentLinesAndNoBoundary)
{
    const DraftMessage draft{.to = {"a@x.com", "b@x.com"}, .subject = "Hi", .plainText = "Hello,\r\nbye"};

    EXPECT_EQ(decodedRaw(draft), crlfLines({"From: me@example.com", "To: a@x.com, b@x.com", "Subject: Hi",
                                            "MIME-Version: 1.0", R"(Content-Type: text/plain; charset="UTF-8")",
                                            "Content-Transfer-Encoding: 8bit", "", "Hello,", "bye"}));
}

TEST(GmailRawMessage, WritesEveryHeaderInOrderAndToEvenWhenEmpty)
{
    const DraftMessage draft{.cc = {"c@x.com", "d@x.com"},
                             .bcc = {"e@x.com"},
                             .subject = QString::fromUtf8("Re: Grüße"),
                             .plainText = "ok",
                             .kind = DraftKind::reply,
                             .rfcInReplyTo = "<p@x>",
                             .rfcReferences = {"<o@x>", "<p@x>"}};

    EXPECT_EQ(decodedRaw(draft),
              crlfLines({"From: me@example.com", "To: ", "Cc: c@x.com, d@x.com", "Bcc: e@x.com",
                         QString::fromUtf8("Subject: Re: Grüße"), "In-Reply-To: <p@x>", "References: <o@x> <p@x>",
                         "MIME-Version: 1.0", R"(Content-Type: text/plain; charset="UTF-8")",
                         "Content-Transfer-Encoding: 8bit", "", "ok"}));
}

TEST(GmailRawMessage, HtmlGoesOutAsAnAlternativeWithoutATopLevelTransferEncoding)
{
    const DraftMessage draft{.to = {"a@x.com"}, .plainText = "Hi", .html = "<p>Hi</p>"};

    EXPECT_EQ(decodedRaw(draft),
              crlfLines({"From: me@example.com", "To: a@x.com", "MIME-Version: 1.0",
                         R"(Content-Type: multipart/alternative; boundary="=_ostrel_alt_8f2c1a")", "",
                         "--=_ostrel_alt_8f2c1a", R"(Content-Type: text/plain; charset="UTF-8")",
                         "Content-Transfer-Encoding: 8bit", "", "Hi", "--=_ostrel_alt_8f2c1a",
                         R"(Content-Type: text/html; charset="UTF-8")", "Content-Transfer-Encoding: 8bit", "",
                         "<p>Hi</p>", "--=_ostrel_alt_8f2c1a--"}));
}

TEST(GmailRawMessage, HtmlWithAnAttachmentNestsTheAlternativeInsideTheMixedPart)
{
    const DraftMessage draft{.to = {"a@x.com"},
                             .subject = "Report",
                             .plainText = "See attached",
                             .html = "<p>See attached</p>",
                             .attachments = {{.name = "Q1 report.pdf", .bytes = QByteArray("%PDF-1.4\xff\xfe", 10)}}};

    EXPECT_EQ(decodedRaw(draft),
              crlfLines({"From: me@example.com", "To: a@x.com", "Subject: Report", "MIME-Version: 1.0",
                         R"(Content-Type: multipart/mixed; boundary="=_ostrel_mix_3d47e0")", "",
                         "--=_ostrel_mix_3d47e0",
                         R"(Content-Type: multipart/alternative; boundary="=_ostrel_alt_8f2c1a")", "",
                         "--=_ostrel_alt_8f2c1a", R"(Content-Type: text/plain; charset="UTF-8")",
                         "Content-Transfer-Encoding: 8bit", "", "See attached", "--=_ostrel_alt_8f2c1a",
                         R"(Content-Type: text/html; charset="UTF-8")", "Content-Transfer-Encoding: 8bit", "",
                         "<p>See attached</p>", "--=_ostrel_alt_8f2c1a--", "--=_ostrel_mix_3d47e0",
                         R"(Content-Type: application/octet-stream; name="Q1 report.pdf")",
                         R"(Content-Disposition: attachment; filename="Q1 report.pdf")",
                         "Content-Transfer-Encoding: base64", "", "JVBERi0xLjT//g==", "--=_ostrel_mix_3d47e0--"}));
}

TEST(GmailRawMessage, PlainTextWithAttachmentsKeepsTheTransferEncodingInTheFirstSection)
{
    const DraftMessage draft{.to = {"a@x.com"},
                             .plainText = "two files",
                             .attachments = {{.name = "a.txt", .bytes = "A"}, {.name = "b.txt", .bytes = "BB"}}};

    EXPECT_EQ(decodedRaw(draft),
              crlfLines({"From: me@example.com", "To: a@x.com", "MIME-Version: 1.0",
                         R"(Content-Type: multipart/mixed; boundary="=_ostrel_mix_3d47e0")", "",
                         "--=_ostrel_mix_3d47e0", R"(Content-Type: text/plain; charset="UTF-8")",
                         "Content-Transfer-Encoding: 8bit", "", "two files", "--=_ostrel_mix_3d47e0",
                         R"(Content-Type: application/octet-stream; name="a.txt")",
                         R"(Content-Disposition: attachment; filename="a.txt")", "Content-Transfer-Encoding: base64",
                         "", "QQ==", "--=_ostrel_mix_3d47e0", R"(Content-Type: application/octet-stream; name="b.txt")",
                         R"(Content-Disposition: attachment; filename="b.txt")", "Content-Transfer-Encoding: base64",
                         "", "QkI=", "--=_ostrel_mix_3d47e0--"}));
}

TEST(GmailRawMessage, UsesTheUrlSafeAlphabetWithPadding)
{
    // "ÿÿÿ" encodes to "w7/Dv8O/" in the standard alphabet, so "/" must show up as "_".
    for (const QString& body : {QString::fromUtf8("ÿÿÿ"), QString::fromUtf8("ÿÿÿa"), QString::fromUtf8("ÿÿÿab")}) {
        const DraftMessage draft{.to = {"a@x.com"}, .plainText = body};
        const auto raw = GmailCodec::buildRawMessage(draft, "me@example.com");
        const auto length = QString(decodedRaw(draft)).toUtf8().size();

        EXPECT_FALSE(raw.contains('+') || raw.contains('/'));
        EXPECT_TRUE(raw.contains('_') || raw.contains('-'));
        EXPECT_EQ(raw.size() % 4, 0);
        EXPECT_EQ(raw.endsWith('='), length % 3 != 0) << length;
    }
}

TEST(GmailRawMessage, ALineBreakInsideAHeaderValueCannotStartAnotherHeader)
{
    const DraftMessage draft{.to = {"a@x.com\r\nBcc: spy@evil.example"},
                             .subject = "Re: hello\r\nBcc: spy@evil.example",
                             .plainText = "x",
                             .attachments = {{.name = "a\r\nX-Injected: 1.txt", .bytes = "A"}}};

    const auto lines = decodedRaw(draft).split("\r\n");

    EXPECT_TRUE(lines.contains("To: a@x.com  Bcc: spy@evil.example"));
    EXPECT_TRUE(lines.contains("Subject: Re: hello  Bcc: spy@evil.example"));
    for (const auto& line : lines) {
        EXPECT_FALSE(line.startsWith("Bcc:") || line.startsWith("X-Injected:")) << line.toStdString();
    }
}

} // namespace
} // namespace ostrel
