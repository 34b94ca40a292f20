/*
 * Pins the JSON form of ImapConfig from both sides: the exact text written, the defaults filled in
 * on reading, and the input that ends in GoogleAuthException.
 */
#include "core/errors/google_auth_exception.h"
#include "features/mail/data/imap/imap_config_codec.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ImapConfigJson, WritesAllSevenKeysInOrder)
{
    const ImapConfig config{.email = u"ann@example.test"_qs,
                            .imapHost = u"imap.example.test"_qs,
                            .username = u"ann"_qs,
                            .password = u"p\"w"_qs};

    EXPECT_EQ(imapConfigToJson(config),
              u"{\"email\":\"ann@example.test\",\"imapHost\":\"imap.example.test\",\"imapPort\":993,"
              "\"username\":\"ann\",\"password\":\"p\\\"w\",\"smtpHost\":null,\"smtpPort\":465}"_qs);

    // With an SMTP host set and a port other than 465, a reader that dropped either value for its
    // default would break the round trip.
    auto withSmtp = config;
    withSmtp.smtpHost = u"smtp.example.test"_qs;
    withSmtp.smtpPort = 587;
    EXPECT_EQ(imapConfigFromJson(imapConfigToJson(withSmtp)), withSmtp);
}

TEST(ImapConfigJson, FillsInDefaultsWhenReading)
{
    // Both ports are left out and the keys come in another order than the writer's.
    const auto config = imapConfigFromJson(
        u"{\"password\":\"x\",\"username\":\"u\",\"imapHost\":\"h\",\"email\":\"e@x.test\",\"smtpHost\":null}"_qs);

    EXPECT_EQ(config.imapPort, 993);
    EXPECT_EQ(config.smtpPort, 465);
    EXPECT_FALSE(config.smtpHost);
    EXPECT_EQ(config.effectiveSmtpHost(), u"h");
}

TEST(ImapConfigJson, RefusesUnusableSettings)
{
    // The brackets balance, so only depth and shape can make this text unusable.
    const QString deep = QString(u'[').repeated(80000) + QString(u']').repeated(80000);
    // The last two objects lack the password and give the port as a string.
    for (const auto& json : {deep, u"not json"_qs, u"[]"_qs, u"{\"email\":\"e\",\"imapHost\":\"h\",\"username\":\"u\"}"_qs,
                             u"{\"email\":\"e\",\"imapHost\":\"h\",\"username\":\"u\",\"password\":\"p\",\"imapPort\":\"993\"}"_qs}) {
        EXPECT_THROW(imapConfigFromJson(json), GoogleAuthException) << json.left(80).toStdString();
    }
}

} // namespace
} // namespace ostrel
