// What a received message may cost to decode: size, parts and nesting are
// checked on the raw bytes before GMime builds anything.

#include "features/mail/data/mime/mime_budget.h"
#include "features/mail/data/mime/mime_message_decoder.h"
#include "features/mail/domain/unreadable_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace ostrel {
namespace {

const QByteArray kHead = "From: ann@example.test\r\nSubject: shapes\r\n";

// A multipart/mixed with `count` parts of one letter each.
QByteArray manyParts(int count, const QByteArray& contentType = "Content-Type: multipart/mixed; boundary=b")
{
    QByteArray raw = kHead + contentType + "\r\n\r\n";
    raw.reserve(raw.size() + qsizetype(count) * 12);
    for (int part = 0; part < count; ++part) {
        raw += "--b\r\n\r\nx\r\n";
    }
    return raw + "--b--\r\n";
}

// Multiparts inside one another, `levels` deep, a text at the bottom.
QByteArray nestedMultiparts(int levels)
{
    QByteArray raw = kHead;
    for (int level = 0; level < levels; ++level) {
        const auto boundary = "b" + QByteArray::number(level);
        raw += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
    }
    raw += "\r\ninnermost\r\n";
    for (int level = levels; level-- > 0;) {
        raw += "--b" + QByteArray::number(level) + "--\r\n";
    }
    return raw;
}

// Attached messages inside one another, `levels` deep.
QByteArray nestedMessages(int levels)
{
    return kHead + QByteArray("Content-Type: message/rfc822\r\n\r\n").repeated(levels) + "\r\ninnermost\r\n";
}

// Digests inside one another: each part of a digest is a message unless it
// says otherwise, and each of those messages is the next digest.
QByteArray nestedDigests(int digests)
{
    QByteArray raw = kHead;
    for (int digest = 0; digest < digests; ++digest) {
        const auto boundary = "d" + QByteArray::number(digest);
        raw += "Content-Type: multipart/digest; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n\r\n";
    }
    return raw + "Subject: innermost\r\n\r\ntext\r\n";
}

// A text whose lines start with "--" (an SQL file, a signature), which
// delimits nothing.
QByteArray textOfDashLines(int lines)
{
    return kHead + "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
        + QByteArray("-- a comment\r\n--x\r\n").repeated(lines / 2) + "--b--\r\n";
}

const QString kTooManyParts = QStringLiteral("This message was not read: it has more than 10000 parts.");
const QString kTooDeep = QStringLiteral("This message was not read: its parts are nested more than 64 levels deep.");

struct ShapeCase {
    std::string name;
    std::function<QByteArray()> raw;
    // Empty when the message is read.
    QString refusal;

    friend void PrintTo(const ShapeCase& shapeCase, std::ostream* out) { *out << shapeCase.name; }
};

class MimeShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MimeShapes, AreReadOrRefusedBeforeDecoding)
{
    const auto raw = GetParam().raw();
    QString refusal;
    try {
        const auto message = decodeMimeMessage(raw, u"7"_qs);
        EXPECT_EQ(message.subject, u"shapes");
    } catch (const UnreadableMessage& failure) {
        refusal = failure.text();
    }
    EXPECT_EQ(refusal, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MimeShapes,
    ::testing::Values(
        ShapeCase{"partsUpToTheLimit", [] { return manyParts(MimeBudget::kMaxParts - 1); }, {}},
        ShapeCase{"manyTinyParts", [] { return manyParts(200000); }, kTooManyParts},
        ShapeCase{"foldedBoundary",
                  [] { return manyParts(20000, "Content-Type: multipart/mixed;\r\n\tboundary=\"b\""); }, kTooManyParts},
        ShapeCase{"spaceBeforeTheColon", [] { return manyParts(20000, "content-type : multipart/mixed; boundary=b"); },
                  kTooManyParts},
        ShapeCase{"dashLinesThatDelimitNothing", [] { return textOfDashLines(40000); }, {}},
        ShapeCase{"nestedUpToTheLimit", [] { return nestedMultiparts(MimeBudget::kMaxDepth); }, {}},
        ShapeCase{"nestedMultiparts", [] { return nestedMultiparts(MimeBudget::kMaxDepth + 1); }, kTooDeep},
        ShapeCase{"nestedMessages", [] { return nestedMessages(MimeBudget::kMaxDepth + 1); }, kTooDeep},
        ShapeCase{"nestedDigests", [] { return nestedDigests(MimeBudget::kMaxDepth / 2 + 1); }, kTooDeep},
        ShapeCase{"tooLarge", [] { return kHead + "\r\n" + QByteArray(MimeBudget::kMaxBytes, 'x'); },
                  u"This message was not read: it is larger than 160 MB."_qs}),
    [](const auto& info) { return info.param.name; });

TEST(MimeBudget, PartContentIsRefusedAlike)
{
    EXPECT_THROW(mimePartContent(manyParts(200000), u"1"_qs), UnreadableMessage);
    EXPECT_EQ(mimePartContent(manyParts(3), u"2"_qs), QByteArray("x"));
}

} // namespace
} // namespace ostrel
