#include "core/errors/google_auth_exception.h"
#include "core/storage/secret_keys.h"
#include "features/accounts/data/stored_imap_session_factory.h"
#include "features/mail/data/imap/imap_config_codec.h"
#include "support/await.h"
#include "core/storage/in_memory_secret_vault.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

TEST(StoredImapSessionFactory, AsksToReconnectWhenNothingIsStored)
{
    auto vault = std::make_shared<InMemorySecretVault>();
    StoredImapSessionFactory factory(vault);

    try {
        await(factory.createSession(u"ann@example.test"_qs));
        FAIL() << "made a session without settings";
    } catch (const GoogleAuthException& error) {
        EXPECT_EQ(error.text(),
                  u"GoogleAuthException: No stored IMAP settings for ann@example.test. Reconnect the account.");
    }
}

TEST(StoredImapSessionFactory, MakesAnUnconnectedSessionFromTheStoredSettings)
{
    auto vault = std::make_shared<InMemorySecretVault>();
    // Port 1 on loopback refuses: the session must not connect before its first command.
    const ImapConfig config{.email = u"ann@example.test"_qs, .imapHost = u"127.0.0.1"_qs, .imapPort = 1,
                            .username = u"ann"_qs, .password = u"secret"_qs};
    await(vault->write(secret_keys::imapConfig(config.email), imapConfigToJson(config)));
    StoredImapSessionFactory factory(vault);

    auto session = await(factory.createSession(config.email));

    ASSERT_TRUE(session);
    await(session->close());
}

} // namespace
} // namespace ostrel
