// A Gmail message's payload is held to the limits of a raw message before
// anything of it is read: its parts, wherever they nest, and the decoded
// size they report all together.

#include "features/mail/data/gmail/gmail_payload_budget.h"
#include "features/mail/data/mime/mime_budget.h"
#include "features/mail/domain/unreadable_message.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace ostrel {
namespace {

QJsonObject leaf(qint64 size)
{
    return QJsonObject{{u"mimeType"_qs, u"application/octet-stream"_qs},
                       {u"body"_qs, QJsonObject{{u"attachmentId"_qs, u"A"_qs}, {u"size"_qs, double(size)}}}};
}

QJsonObject multipart(const QJsonArray& parts)
{
    return QJsonObject{{u"mimeType"_qs, u"multipart/mixed"_qs}, {u"body"_qs, QJsonObject{{u"size"_qs, 0}}},
                       {u"parts"_qs, parts}};
}

QJsonObject messageWith(const QJsonObject& payload)
{
    return QJsonObject{{u"id"_qs, u"m1"_qs}, {u"payload"_qs, payload}};
}

// `count` empty parts side by side.
QJsonObject flatParts(int count)
{
    QJsonArray parts;
    for (int part = 0; part < count; ++part) {
        parts.append(leaf(0));
    }
    return messageWith(multipart(parts));
}

// `count` empty parts spread over ten multiparts, each one level deeper
// than the one before, so that no single list holds many.
QJsonObject nestedParts(int count)
{
    constexpr int levels = 10;
    QJsonObject payload = multipart({});
    for (int level = 0; level < levels; ++level) {
        QJsonArray parts;
        for (int part = level == 0 ? 0 : 1; part < count / levels; ++part) {
            parts.append(leaf(0));
        }
        if (level > 0) {
            parts.append(payload);
        }
        payload = multipart(parts);
    }
    return messageWith(payload);
}

// Parts whose reported sizes add up to `total` bytes; one reports a
// negative size, which must not make room for more.
QJsonObject partsOfSize(qint64 total)
{
    return messageWith(multipart({leaf(total / 2), leaf(-total), leaf(total - total / 2)}));
}

const QString kTooManyParts = u"This message was not read: it has more than 10000 parts."_qs;
const QString kTooLarge = u"This message was not read: it is larger than 160 MB."_qs;

struct PayloadCase {
    std::string name;
    std::function<QJsonObject()> message;
    // Empty when the message is read.
    QString refusal;

    friend void PrintTo(const PayloadCase& payloadCase, std::ostream* out) { *out << payloadCase.name; }
};

class GmailPayloadShapes : public ::testing::TestWithParam<PayloadCase> { };

TEST_P(GmailPayloadShapes, AreReadOrRefused)
{
    QString refusal;
    try {
        GmailPayloadBudget::check(GetParam().message());
    } catch (const UnreadableMessage& failure) {
        refusal = failure.text();
    }
    EXPECT_EQ(refusal, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, GmailPayloadShapes,
    ::testing::Values(PayloadCase{"partsUpToTheLimit", [] { return flatParts(MimeBudget::kMaxParts); }, {}},
                      PayloadCase{"onePartTooMany", [] { return flatParts(MimeBudget::kMaxParts + 1); }, kTooManyParts},
                      PayloadCase{"nestedUpToTheLimit", [] { return nestedParts(MimeBudget::kMaxParts); }, {}},
                      PayloadCase{"tooManyNestedParts", [] { return nestedParts(MimeBudget::kMaxParts + 10); },
                                  kTooManyParts},
                      PayloadCase{"sizesUpToTheLimit", [] { return partsOfSize(MimeBudget::kMaxBytes); }, {}},
                      PayloadCase{"sizesPastTheLimit", [] { return partsOfSize(MimeBudget::kMaxBytes + 1); },
                                  kTooLarge},
                      PayloadCase{"noPayload", [] { return QJsonObject{{u"id"_qs, u"m1"_qs}}; }, {}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace ostrel
