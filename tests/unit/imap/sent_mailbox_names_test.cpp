#include "features/mail/data/imap/sent_mailbox_names.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// What LIST reported, name and attributes, and where sent mail goes.
struct SentNameCase {
    const char* name;
    std::vector<ListedMailbox> listed;
    QList<QByteArray> prefixes;
    std::optional<QByteArray> expected;
};

ListedMailbox listed(const QByteArray& name, QList<QByteArray> attributes = {})
{
    return ListedMailbox{name, std::move(attributes)};
}

class SentMailboxByName : public ::testing::TestWithParam<SentNameCase> { };

TEST_P(SentMailboxByName, FindsWhereOtherClientsKeepSentMail)
{
    EXPECT_EQ(sentMailboxByName(GetParam().listed, GetParam().prefixes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SentMailboxByName,
    ::testing::Values(
        SentNameCase{"none", {listed("INBOX"), listed("Drafts")}, {}, std::nullopt},
        SentNameCase{"anyCase", {listed("INBOX"), listed("SENT")}, {}, QByteArray("SENT")},
        SentNameCase{"sentBeforeSentItems",
                     {listed("Sent Messages"), listed("Sent Items"), listed("Sent")},
                     {},
                     QByteArray("Sent")},
        SentNameCase{"sentItemsBeforeSentMessages",
                     {listed("Sent Messages"), listed("Sent Items")},
                     {},
                     QByteArray("Sent Items")},
        SentNameCase{"underTheNamespacePrefix",
                     {listed("INBOX", {"haschildren"}), listed("INBOX.Sent Messages")},
                     {"INBOX."},
                     QByteArray("INBOX.Sent Messages")},
        SentNameCase{"deeperOnlyUnderAPrefix", {listed("Archive/Sent"), listed("INBOX/Drafts")}, {"INBOX/"}, std::nullopt},
        SentNameCase{"notSelectable",
                     {listed("Sent", {"noselect", "haschildren"}), listed("Sent Items", {"nonexistent"})},
                     {},
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewSentMailboxName, GoesUnderTheFirstNamespacePrefix)
{
    EXPECT_EQ(newSentMailboxName({}), "Sent");
    EXPECT_EQ(newSentMailboxName({"INBOX/", "Other/"}), "INBOX/Sent");
    EXPECT_EQ(newSentMailboxName({""}), "Sent");
}

} // namespace
} // namespace ostrel
