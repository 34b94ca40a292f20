// Opening the message store against a real Secret Service (gnome-keyring in
// a private D-Bus session, started by scripts/with-secret-service.sh).

#include "app/message_store_opener.h"
#include "core/storage/secret_keys.h"
#include "features/mail/data/store/database_message_store.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "support/await.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

// Opens the message store several times at one path, changing just the key in the keyring between
// openings, and checks which kind of store comes back. A database store goes with an empty
// memoryOnlyReason, an in-memory one with a text that tells why. Digests of the whole file before
// and after a failed opening show that it was left as it was.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class MessageStoreOpenerTest : public ::testing::Test {
protected:
    // Each call gives a new object over the same service name. A second one within a test
    // therefore sees what the first wrote, as a restarted program would, while other tests stay
    // apart.
    std::shared_ptr<SecureStore> newStore()
    {
        return std::make_shared<SecureStore>(QStringLiteral("ostrel-test-opener-") + QString::fromUtf8(
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    QTemporaryDir m_dir;
    // Built from m_dir, so it must stay declared after it.
    QString m_path = QDir(m_dir.path()).filePath(QStringLiteral("mail.db"));
};

TEST_F(MessageStoreOpenerTest, AFirstStartMakesTheKeyAndTheFileAndTheNextStartReadsThem)
{
    auto secureStore = newStore();
    auto first = await(openMessageStore(secureStore, m_path));
    EXPECT_TRUE(first.memoryOnlyReason.isEmpty());
    EXPECT_NE(std::dynamic_pointer_cast<DatabaseMessageStore>(first.store), nullptr);
    await(first.store->registerAccount(QStringLiteral("ann@example.test"), QStringLiteral("imap_smtp")));
    // Lets go of the first store, so that the second opening does not run beside it.
    first = {};
    ASSERT_TRUE(QFile::exists(m_path));

    // A new SecureStore has to fetch the key from the keyring; it cannot have it from the first
    // opening.
    auto again = await(openMessageStore(newStore(), m_path));
    EXPECT_TRUE(again.memoryOnlyReason.isEmpty());
    EXPECT_EQ(await(again.store->accountIds()), QStringList{QStringLiteral("ann@example.test")});
}

// A locked keyring answers "not found" for the key it holds: a new key would
// make the existing file unreadable for good.
TEST_F(MessageStoreOpenerTest, AMissingKeyBesideAnExistingFileRunsInMemoryAndMakesNoKey)
{
    auto secureStore = newStore();
    // The returned store is dropped at the end of this statement, before the digest is taken.
    await(openMessageStore(secureStore, m_path));
    const QByteArray before = fileDigest(m_path);
    // Only the key goes. The database file stays, and its presence is what makes a missing key an
    // error and not a first start.
    await(secureStore->remove(secret_keys::databaseKey));

    const auto opened = await(openMessageStore(secureStore, m_path));

    EXPECT_NE(std::dynamic_pointer_cast<InMemoryMessageStore>(opened.store), nullptr);
    EXPECT_EQ(opened.memoryOnlyReason.toStdString(),
              "the database key could not be read (SecureStoreException: the keyring holds no key for the "
              "existing mail database)");
    EXPECT_EQ(await(secureStore->read(secret_keys::databaseKey)), std::nullopt);
    EXPECT_EQ(fileDigest(m_path), before);
}

TEST_F(MessageStoreOpenerTest, AFileThatTheKeyDoesNotOpenRunsInMemoryAndStaysUntouched)
{
    auto secureStore = newStore();
    await(openMessageStore(secureStore, m_path));
    const QByteArray before = fileDigest(m_path);
    // A key is found this time, so the opening gets as far as the file and fails there. That is
    // why the reason starts differently from the one for a missing key.
    await(secureStore->write(secret_keys::databaseKey, QStringLiteral("another-key")));

    const auto opened = await(openMessageStore(secureStore, m_path));

    EXPECT_NE(std::dynamic_pointer_cast<InMemoryMessageStore>(opened.store), nullptr);
    EXPECT_TRUE(opened.memoryOnlyReason.startsWith(QStringLiteral("the mail database could not be opened (")))
        << opened.memoryOnlyReason.toStdString();
    EXPECT_EQ(fileDigest(m_path), before);
}

} // namespace
} // namespace ostrel
