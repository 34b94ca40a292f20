// SecureStore against a real Secret Service (gnome-keyring in a private
// D-Bus session, started by scripts/with-secret-service.sh).

#include "core/errors/secure_store_exception.h"
#include "core/storage/secret_keys.h"
#include "core/storage/secure_store.h"
#include "support/await.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

class SecureStoreTest : public ::testing::Test {
protected:
    // A service name per test keeps the cases apart inside one keyring.
    SecureStore m_store{QStringLiteral("ostrel-test-") + QString::fromUtf8(
                            ::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(SecureStoreTest, WritesReadsReplacesAndRemovesValues)
{
    const auto key = secret_keys::imapConfig(QStringLiteral("ann@example.com"));
    EXPECT_EQ(await(m_store.read(key)), std::nullopt);

    await(m_store.write(key, QStringLiteral("{\"imapHost\":\"mail.example.com\",\"password\":\"p\u00e4ss \\\"q\\\"\"}")));
    EXPECT_EQ(await(m_store.read(key)),
              QStringLiteral("{\"imapHost\":\"mail.example.com\",\"password\":\"p\u00e4ss \\\"q\\\"\"}"));

    await(m_store.write(key, QStringLiteral("second")));
    EXPECT_EQ(await(m_store.read(key)), QStringLiteral("second"));
    // Keys are compared exactly.
    EXPECT_EQ(await(m_store.read(key.toUpper())), std::nullopt);

    await(m_store.remove(key));
    EXPECT_EQ(await(m_store.read(key)), std::nullopt);
}

TEST_F(SecureStoreTest, DatabaseKeyIsCreatedOnceAndNeverReplaced)
{
    EXPECT_EQ(await(m_store.read(secret_keys::databaseKey)), std::nullopt);
    EXPECT_THROW(await(m_store.databaseKey(SecureStore::KeyCreation::refused)), SecureStoreException);
    EXPECT_EQ(await(m_store.read(secret_keys::databaseKey)), std::nullopt);

    const auto first = await(m_store.databaseKey());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}=$")).match(first).hasMatch()) << first.size();
    EXPECT_EQ(QByteArray::fromBase64(first.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    EXPECT_EQ(await(m_store.read(secret_keys::databaseKey)), first);

    // A second start (a new store object) reads the same key back.
    SecureStore again(QStringLiteral("ostrel-test-") + QString::fromUtf8(
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    EXPECT_EQ(await(again.databaseKey()), first);
    EXPECT_EQ(await(again.databaseKey(SecureStore::KeyCreation::refused)), first);
}

TEST_F(SecureStoreTest, TokensOfAccountsAndThePlatform)
{
    EXPECT_EQ(await(m_store.mailOauthToken(QStringLiteral("ann@example.com"))), std::nullopt);
    await(m_store.write(secret_keys::mailOauth(QStringLiteral("ann@example.com")), QStringLiteral("refresh-1")));
    EXPECT_EQ(await(m_store.mailOauthToken(QStringLiteral("ann@example.com"))), QStringLiteral("refresh-1"));

    await(m_store.clearPlatformToken());  // nothing stored yet: no error
    await(m_store.savePlatformToken(QStringLiteral("session-token")));
    EXPECT_EQ(await(m_store.platformToken()), QStringLiteral("session-token"));
    await(m_store.clearPlatformToken());
    EXPECT_EQ(await(m_store.platformToken()), std::nullopt);
}

// Run without any Secret Service on the bus: every call must fail, and no
// value may land anywhere else.
TEST(SecureStoreWithoutSecretService, FailsInsteadOfFallingBack)
{
    SecureStore store(QStringLiteral("ostrel-test-unavailable"));
    EXPECT_THROW(await(store.write(QStringLiteral("probe"), QStringLiteral("value"))), SecureStoreException);
    EXPECT_THROW(await(store.read(QStringLiteral("probe"))), SecureStoreException);
    EXPECT_THROW(await(store.databaseKey()), SecureStoreException);
}

} // namespace
} // namespace ostrel
