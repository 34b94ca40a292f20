/*
 * Turns small drafts into complete outgoing mail and checks the bytes, the envelope recipients and
 * the refusals that come out. A draft goes from draftTo through build, which pins sender, date and
 * token so that exact header text can be expected. The result is then read in two ways: as raw
 * bytes, by way of headerLines and headerValue, and by a round trip through decodeMimeMessage. The
 * raw view catches faults a lenient decoder could hide, and the round trip shows that no content
 * was lost. A table of file names at the end covers how attachments get their media type.
 */
#include "core/errors/mail_server_exception.h"
#include "features/mail/data/mime/attachment_media_type.h"
#include "features/mail/data/mime/mime_message_decoder.h"
#include "features/mail/data/mime/outgoing_message.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace ostrel {
namespace {

// A fixed offset of 3600 seconds, not the machine's zone, so the Date header reads +0100 wherever
// the tests run.
const QDateTime kSentAt(QDate(2026, 3, 3), QTime(9, 5), QTimeZone(3600));

DraftMessage draftTo(QStringList to)
{
    return DraftMessage{.to = std::move(to), .subject = u"Hello"_qs, .plainText = u"Hi there\n"_qs};
}

OutgoingMessage build(const DraftMessage& draft)
{
    return buildOutgoingMessage(draft, u"ann@example.test"_qs, kSentAt, u"token123"_qs);
}

// The header block, unfolded, one "Name: value" per entry.
QStringList headerLines(const QByteArray& data)
{
    // The first empty line ends the message's own headers. Headers of nested parts come after it,
    // so they are not in this list.
    const auto head = QString::fromUtf8(data.left(data.indexOf("\r\n\r\n")));
    // Unfolding has to come before the split: a continuation line starts with a space or tab, and
    // would otherwise count as a header of its own. "References: <a>\r\n <b>" becomes the single
    // entry "References: <a> <b>".
    return QString(head).replace(QRegularExpression(QStringLiteral("\r\n[ \t]")), QStringLiteral(" ")).split(u"\r\n"_qs);
}

// Returns the first match, with the name compared case-sensitively. A missing header and an empty
// one both give an empty string, so callers compare with text they expect to find.
QString headerValue(const QByteArray& data, const QString& name)
{
    for (const auto& line : headerLines(data)) {
        if (line.startsWith(name + u": "_qs)) {
            return line.mid(name.size() + 2);
        }
    }
    return {};
}

TEST(OutgoingMessage, WritesThePlainMessageWithItsHeaders)
{
    // The second address is a single space. It must vanish from both the To header and the
    // envelope instead of being refused.
    auto draft = draftTo({u"bob@example.test"_qs, u" "_qs});
    draft.cc = {u"carol@example.test"_qs};
    draft.bcc = {u"secret@example.test"_qs};
    draft.rfcInReplyTo = u"<parent@example.test>"_qs;
    draft.rfcReferences = {u"<root@example.test>"_qs, u"<parent@example.test>"_qs};

    const auto message = build(draft);

    EXPECT_EQ(message.from, u"ann@example.test");
    // The envelope joins To, Cc and Bcc in that order. It is the one place where the Bcc address
    // may appear, as the checks below on the raw bytes confirm.
    EXPECT_EQ(message.recipients,
              (QStringList{u"bob@example.test"_qs, u"carol@example.test"_qs, u"secret@example.test"_qs}));
    // Order matters as well as content. Content-Type is left out of this exact comparison and
    // checked by its beginning further down, so parameters after the charset are free to change.
    EXPECT_EQ(headerLines(message.data).mid(0, 9),
              (QStringList{
                  u"From: ann@example.test"_qs,
                  u"To: bob@example.test"_qs,
                  u"Cc: carol@example.test"_qs,
                  u"Subject: Hello"_qs,
                  u"Date: Tue, 03 Mar 2026 09:05:00 +0100"_qs,
                  u"Message-Id: <token123@example.test>"_qs,
                  u"In-Reply-To: <parent@example.test>"_qs,
                  u"References: <root@example.test> <parent@example.test>"_qs,
                  u"MIME-Version: 1.0"_qs,
              }));
    EXPECT_FALSE(message.data.contains("secret@example.test"));
    EXPECT_FALSE(message.data.contains("Bcc"));
    EXPECT_TRUE(headerValue(message.data, u"Content-Type"_qs).startsWith(u"text/plain; charset=utf-8"));
    // With CRLF line ends an empty line is "\r\n\r\n", so two adjacent LF bytes would betray a
    // bare line end.
    EXPECT_FALSE(message.data.contains("\n\n")) << "every line ends in CRLF";
}

TEST(OutgoingMessage, SendsLatin1OnlyTextAsUtf8)
{
    auto draft = draftTo({u"bob@example.test"_qs});
    // The é fits in Latin-1 as one byte, so an encoder choosing the smallest charset could pick
    // that. The header has to name UTF-8 all the same, and the decoded text must match.
    draft.plainText = QString::fromUtf8("Café");

    const auto decoded = decodeMimeMessage(build(draft).data, u"1"_qs);

    EXPECT_TRUE(headerValue(build(draft).data, u"Content-Type"_qs).contains(u"charset=utf-8"));
    EXPECT_EQ(decoded.plainText, QString::fromUtf8("Café"));
}

TEST(OutgoingMessage, QEncodesSubjectsThatNeedIt)
{
    auto draft = draftTo({u"bob@example.test"_qs});
    draft.subject = QString::fromUtf8("Grüße – a rather long subject line that must be split over more than one encoded word ✓");

    const auto data = build(draft).data;
    const auto subject = headerValue(data, u"Subject"_qs);

    // Q encoding writes each UTF-8 byte in hex and a space as an underscore: ü is C3 BC, ß is C3
    // 9F and the dash is E2 80 93.
    EXPECT_TRUE(subject.startsWith(u"=?UTF-8?Q?Gr=C3=BC=C3=9Fe_=E2=80=93_a_rather"));
    // Spaces inside an encoded word are underscores, so splitting the unfolded value at spaces
    // yields whole encoded words. Each one must be complete in itself and keep to the 75
    // characters that RFC 2047 allows.
    for (const auto& word : subject.split(u' ')) {
        EXPECT_TRUE(word.startsWith(u"=?UTF-8?Q?") && word.endsWith(u"?=")) << word.toStdString();
        EXPECT_LE(word.size(), 75);
    }
    // Decoders drop the white space between neighbouring encoded words, so the round trip fails if
    // a split loses a space or cuts a character's bytes apart.
    EXPECT_EQ(decodeMimeMessage(data, u"1"_qs).subject, draft.subject);
}

TEST(OutgoingMessage, BuildsAlternativeBodiesAndBase64Attachments)
{
    auto draft = draftTo({u"bob@example.test"_qs});
    draft.html = u"<p>Hi there</p>"_qs;
    // The explicit length is needed because the data begins with a zero byte; without it the array
    // would be empty.
    draft.attachments = {{u"report.pdf"_qs, QByteArray("%PDF-1.4")}, {u"report"_qs, QByteArray("\x00\x01", 2)}};

    const auto data = build(draft).data;
    const auto decoded = decodeMimeMessage(data, u"1"_qs);

    EXPECT_TRUE(headerValue(data, u"Content-Type"_qs).startsWith(u"multipart/mixed"));
    EXPECT_TRUE(data.contains("Content-Type: multipart/alternative"));
    EXPECT_EQ(decoded.plainText, u"Hi there\n");
    EXPECT_EQ(decoded.html, u"<p>Hi there</p>");
    ASSERT_EQ(decoded.attachments.size(), 2);
    // Ids count the parts of the outer multipart/mixed: the alternative body is 1, so the
    // attachments are 2 and 3. The content lookup below uses "3" for the second one.
    EXPECT_EQ(decoded.attachments[0].id, u"2");
    EXPECT_EQ(decoded.attachments[0].mimeType, u"application/pdf");
    EXPECT_EQ(decoded.attachments[1].filename, u"report");
    EXPECT_EQ(decoded.attachments[1].mimeType, u"application/octet-stream");
    EXPECT_EQ(mimePartContent(data, u"3"_qs), QByteArray("\x00\x01", 2));
    // Exactly two, one for each attachment, so neither text body may be sent as base64.
    EXPECT_EQ(data.count("Content-Transfer-Encoding: base64"), 2);
}

TEST(OutgoingMessage, RefusesToSendToNobody)
{
    auto draft = draftTo({u"  "_qs});
    // Caught by hand because the text of the error is checked too, not just its type.
    try {
        build(draft);
        FAIL() << "built a message without recipients";
    } catch (const MailServerException& error) {
        EXPECT_EQ(error.text(), u"500 no recipients");
    }
}

TEST(OutgoingMessage, RefusesAddressesThatWouldBreakTheSmtpCommand)
{
    // Each address goes into an SMTP command between angle brackets. The first would close the
    // bracket and start a second RCPT command, the second holds a bare LF, and the third brings
    // brackets of its own. Any of these must stop the whole message, not merely drop that
    // recipient.
    for (const auto& address : {u"bob@example.test>\r\nRCPT TO:<eve@example.test"_qs, u"a\nb@example.test"_qs,
                                u"<bob@example.test>"_qs}) {
        auto draft = draftTo({address});
        EXPECT_THROW(build(draft), MailServerException) << address.toStdString();
    }
}

TEST(OutgoingMessage, KeepsLineBreaksOutOfHeaders)
{
    auto draft = draftTo({u"bob@example.test"_qs});
    draft.subject = u"One\r\nBcc: eve@example.test"_qs;
    draft.rfcInReplyTo = u"<a@example.test>\r\nX-Injected: yes"_qs;

    const auto lines = headerLines(build(draft).data);

    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(u"Bcc:") || line.startsWith(u"X-Injected:");
    }));
    EXPECT_TRUE(lines.contains(u"Subject: One Bcc: eve@example.test"_qs));
}

TEST(OutgoingMessage, AForwardedFileNameCannotAddHeaders)
{
    auto draft = draftTo({u"bob@example.test"_qs});
    draft.attachments = {{u"inv\"oice\r\nX-Injected: yes.pdf"_qs, QByteArray("%PDF")}};

    const auto data = build(draft).data;

    // Searched in the whole data because the file name is written in the attachment's part
    // headers, which headerLines does not reach.
    EXPECT_FALSE(QString::fromUtf8(data).contains(QRegularExpression(QStringLiteral("\r\nX-Injected:"))));
    const auto decoded = decodeMimeMessage(data, u"1"_qs);
    ASSERT_EQ(decoded.attachments.size(), 1);
    // Unlike in a subject, the line break in a file name disappears without leaving a space, so
    // "oice" and "X-Injected" end up joined.
    EXPECT_EQ(decoded.attachments[0].filename, u"inv\"oiceX-Injected: yes.pdf") << "the quote survives, escaped";
}

TEST(OutgoingMessage, EveryMessageHasItsOwnBoundary)
{
    auto draft = draftTo({u"bob@example.test"_qs});
    // The HTML body makes the message multipart; a plain one would have no boundary to compare.
    draft.html = u"<p>Hi</p>"_qs;
    const QRegularExpression boundary(QStringLiteral("boundary=\"([^\"]+)\""));
    const auto first = boundary.match(QString::fromUtf8(build(draft).data)).captured(1);
    const auto second = boundary.match(QString::fromUtf8(build(draft).data)).captured(1);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
}

TEST(OutgoingMessage, ALongReferencesHeaderIsFoldedBetweenIds)
{
    auto draft = draftTo({u"bob@example.test"_qs});
    // Sixty ids of 57 or 58 characters come to about 3,500 characters, far more than one line may
    // hold, so the header has to be folded several times.
    for (int i = 0; i < 60; ++i) {
        draft.rfcReferences.append(QStringLiteral("<message-%1.thread-in-a-long-discussion@mail.example.test>").arg(i));
    }
    const auto data = build(draft).data;
    const auto head = data.left(data.indexOf("\r\n\r\n"));
    for (const auto& line : head.split('\n')) {
        // Splitting at LF leaves the CR on each line, so this is one character stricter than the
        // limit of 998, which does not count the line end.
        EXPECT_LE(line.size(), 998) << line.left(40).constData();
    }
    EXPECT_EQ(decodeMimeMessage(data, u"1"_qs).references, draft.rfcReferences);
}

struct MediaTypeCase {
    const char* name;
    const char* type;
};

class AttachmentMediaType : public ::testing::TestWithParam<MediaTypeCase> {};

TEST_P(AttachmentMediaType, ComesFromTheLastExtension)
{
    EXPECT_EQ(mediaTypeForFileName(QString::fromUtf8(GetParam().name)), QLatin1String(GetParam().type));
}

// "backup.tar.gz" shows that just the last extension counts, and "PHOTO.JPG" that case does not.
// No extension, an empty one and an unknown one all fall back to application/octet-stream.
INSTANTIATE_TEST_SUITE_P(Names, AttachmentMediaType,
                         ::testing::Values(MediaTypeCase{"report.pdf", "application/pdf"},
                                           MediaTypeCase{"PHOTO.JPG", "image/jpeg"},
                                           MediaTypeCase{"backup.tar.gz", "application/gzip"},
                                           MediaTypeCase{"notes.txt", "text/plain"},
                                           MediaTypeCase{"report", "application/octet-stream"},
                                           MediaTypeCase{"report.", "application/octet-stream"},
                                           MediaTypeCase{"data.unknownext", "application/octet-stream"}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. The index keeps similar ones apart:
                             // "report" becomes "report_4" and "report." becomes "report__5".
                             auto name = std::string(info.param.name);
                             for (auto& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name + '_' + std::to_string(info.index);
                         });

} // namespace
} // namespace ostrel
