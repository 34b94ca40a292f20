// The object graph's shared entries, with the real keyring of the private
// D-Bus session.

#include "app/object_graph.h"
#include "core/async/task_scope_disposed.h"
#include "core/storage/secret_keys.h"
#include "support/await.h"
#include "support/recording_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

// Checks what the accessors of an object graph share: the same object on repeated calls, one store
// for overlapping first readers, one mail engine until it is discarded, and one HTTP connection
// for successive providers. The helper starts a store read without waiting for it and writes the
// result through a pointer, so the variable behind that pointer must outlive the read. The last
// test runs two graphs in turn, where the first leaves a database file without its key for the
// second.
QCoro::Task<void> keep(QCoro::Task<std::shared_ptr<MessageStore>> task, std::shared_ptr<MessageStore>* into)
{
    *into = co_await std::move(task);
}

class ObjectGraphTest : public ::testing::Test {
protected:
    ObjectGraphSettings settings() const
    {
        ObjectGraphSettings settings;
        settings.dataDirectory = m_dir.path();
        // The name depends on the test alone, so two graphs within one test share their keyring
        // entries.
        settings.secureStoreService = QStringLiteral("ostrel-test-graph-") + QString::fromUtf8(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        return settings;
    }

    QTemporaryDir m_dir;
};

TEST_F(ObjectGraphTest, EntriesAreMadeOnceAndShared)
{
    ObjectGraph graph(settings());
    // Making the graph opens no store; the file appears with the first messageStore().
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("mail.db"))));

    EXPECT_EQ(graph.secureStore(), graph.secureStore());
    EXPECT_EQ(graph.secretVault(), graph.secureStore());
    EXPECT_EQ(graph.mailAccounts(), graph.mailAccounts());
    EXPECT_EQ(graph.notifications(), graph.notifications());

    // Two first readers share one opening (and one key).
    std::shared_ptr<MessageStore> first;
    std::shared_ptr<MessageStore> second;
    // The returned tasks are dropped on purpose. A QCoro task starts at once and runs on without
    // its Task object, so both reads are under way before the third is awaited.
    keep(graph.messageStore(), &first);
    keep(graph.messageStore(), &second);
    const auto third = await(graph.messageStore());
    // No further wait comes before this, so both earlier readers must have been resumed by the
    // time the third has its store.
    EXPECT_EQ(first, third);
    EXPECT_EQ(second, third);
    EXPECT_TRUE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("mail.db"))));
    EXPECT_TRUE(graph.storageNotice().value().isEmpty());
}

TEST_F(ObjectGraphTest, TheMailEngineIsSharedUntilDiscarded)
{
    ObjectGraph graph(settings());
    const auto mail = graph.mail();
    EXPECT_EQ(graph.mail(), mail);
    // The old engine is still held here, so the next one cannot turn up at the same address and
    // spoil the comparison.
    graph.discardMail();
    const auto next = graph.mail();
    EXPECT_NE(next, mail);
    // Whoever still holds the discarded engine gets nothing more done by it.
    EXPECT_THROW(await(mail->ensureRestored()), TaskScopeDisposed);
    EXPECT_FALSE(mail->isSyncScheduled());
}

TEST_F(ObjectGraphTest, EveryProviderSendsOverTheGraphsOneHttpClient)
{
    testing::RecordingHttpServer server;
    // The token is good for 3600 seconds, so the second provider can use it again: one token
    // request and two changes make the three requests expected below.
    server.replyJson("POST", "/token", R"({"access_token":"ya29.a","expires_in":3600})");
    server.replyJson("POST", "/gmail/v1/users/me/messages/m1/modify", "{}");
    auto graphSettings = settings();
    graphSettings.endpoints.gmail = server.origin();
    graphSettings.endpoints.googleAuth = server.origin();
    ObjectGraph graph(graphSettings);
    await(graph.secureStore()->write(secret_keys::mailOauth(QStringLiteral("ann@example.com")), QStringLiteral("r")));

    // Each pass asks for a provider anew. A client of its own for each would show as a different
    // remote port.
    for (int pass = 0; pass < 2; ++pass) {
        auto provider = graph.mailAccounts()->providerFor(QStringLiteral("ann@example.com"), QStringLiteral("gmail"));
        await(provider->markRead(QStringLiteral("m1"), true));
    }

    // The token request and both changes over one connection.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
    EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
    // The keyring outlives the temporary directory, so the entry is taken out by hand.
    await(graph.secureStore()->remove(secret_keys::mailOauth(QStringLiteral("ann@example.com"))));
}

TEST_F(ObjectGraphTest, AStoreKeptInMemoryIsAnnouncedToWatchers)
{
    {
        // The block ends the first graph before the second is made, and leaves mail.db on disk
        // with its key gone.
        ObjectGraph firstRun(settings());
        await(firstRun.messageStore());
        await(firstRun.secureStore()->remove(secret_keys::databaseKey));
    }
    ObjectGraph graph(settings());
    QObject window;
    QString notice;
    // Watching starts before the store is opened, so the reason can reach the watcher only as a
    // change.
    graph.storageNotice().watch(&window, [&](const QString& reason) { notice = reason; });

    await(graph.messageStore());

    EXPECT_TRUE(notice.startsWith(QStringLiteral("the database key could not be read"))) << notice.toStdString();
}

} // namespace
} // namespace ostrel
