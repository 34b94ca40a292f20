// The mail controller end to end over the app's accounts service: a real IMAP
// account on the test Dovecot, mail going out through the SMTP recorder.

#include "core/storage/in_memory_secret_vault.h"
#include "core/storage/secret_keys.h"
#include "features/accounts/data/mail_accounts.h"
#include "features/mail/data/imap/imap_config_codec.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"
#include "support/mail_servers.h"
#include "support/await.h"
#include "support/event_loop_waits.h"
#include "support/manual_clock.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;
using testing::Dovecot;

// Runs the mail controller with real connections to Dovecot and an SMTP server, while the message
// store, the secret vault, the clock and the timers live in memory and are moved by the tests.
// connectImap has to come first: it stores the account's settings in the vault and brings the
// INBOX into the local state. Actions then change the local state at once and are replayed on the
// server behind it, and outgoing drafts wait in the outbox for a flush, a sync or a timer. The
// results are read from the controller and the store on one side, and from Dovecot and the
// recorder on the other.
const QString kUser = QStringLiteral("bob");

// A port nothing listens on: connections are refused at once.
constexpr int kClosedPort = 1;

class MailControllerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store and the vault are new for each test, but the server and the recorder keep
        // their contents between tests.
        Dovecot::wipe(kUser);
        testing::clearRecordedMessages();
    }

    // The account's id is its mail address. The draft goes to ann, so a delivered one ends up in
    // her mailbox and not in bob's.
    LocalDraft draft(const QString& id, const QString& subject)
    {
        return LocalDraft{.id = id,
                          .accountId = testing::testAddress(kUser),
                          .to = {QStringLiteral("ann@example.test")},
                          .subject = subject,
                          .body = QStringLiteral("Hello Ann"),
                          .includeSignature = false,
                          .updatedAt = QDateTime::currentDateTime()};
    }

    // While unreachable, the account's stored settings have both ports closed,
    // as if the network were down; reachable again, they are put back.
    void setReachable(bool reachable)
    {
        // Works because the accounts service is built on this same vault, so the next connection
        // uses the changed settings.
        const QString key = secret_keys::imapConfig(testing::testAddress(kUser));
        if (reachable) {
            // Calls have to come in pairs, false before true: there is nothing to put back
            // otherwise, and a second false in a row would save the closed ports as the settings
            // to restore.
            ASSERT_TRUE(m_reachableConfig.has_value());
            await(m_vault->write(key, *m_reachableConfig));
            return;
        }
        // The stored text is kept as it was, so ports a test chose itself, such as the one of
        // Postfix, come back too.
        m_reachableConfig = await(m_vault->read(key));
        ASSERT_TRUE(m_reachableConfig.has_value());
        auto config = imapConfigFromJson(*m_reachableConfig);
        config.imapPort = kClosedPort;
        config.smtpPort = kClosedPort;
        await(m_vault->write(key, imapConfigToJson(config)));
    }

    // Looks for the text anywhere in the data, so a subject that begins with another test subject
    // would count for both. It has to be plain ASCII, as other subjects are sent encoded.
    int recordedWithSubject(const QString& subject)
    {
        int count = 0;
        for (const auto& record : testing::recordedMessages()) {
            if (testing::recordedData(record).contains(("Subject: " + subject).toUtf8())) {
                ++count;
            }
        }
        return count;
    }

    // Members are initialized in the order they are declared, and the service, the controller and
    // the queries at the end take the ones above them. Moving one of those below its users would
    // hand them an empty pointer or an unbuilt object.
    std::shared_ptr<InMemoryMessageStore> m_store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<testing::ManualTimers> m_timers = std::make_shared<testing::ManualTimers>();
    // Starts at the real time, because the drafts are stamped with it, and then stands still until
    // a test sets it.
    std::shared_ptr<testing::ManualClock> m_clock = std::make_shared<testing::ManualClock>(QDateTime::currentDateTime());
    QTemporaryDir m_files;
    std::shared_ptr<InMemorySecretVault> m_vault = std::make_shared<InMemorySecretVault>();
    std::optional<QString> m_reachableConfig;
    std::shared_ptr<MailAccountsService> m_connections = std::make_shared<MailAccountsService>(
        MailAccountsService::Dependencies{.vault = m_vault,
                                          .clock = m_clock,
                                          .http = std::make_shared<HttpClient>(),
                                          .workers = std::make_shared<WorkerPool>(),
                                          .extraCaFile = testing::mailEnv("OSTREL_TEST_CA")});
    MailController m_controller{MailController::Dependencies{.store = fixedMessageStore(m_store),
                                                             .connections = m_connections,
                                                             .attachmentsBase = m_files.path(),
                                                             .clock = m_clock,
                                                             .timers = m_timers}};
    // Reads the same store as the controller, so it sees the drafts the controller saves or
    // removes.
    MailQueries m_queries{fixedMessageStore(m_store), m_connections};
};

TEST_F(MailControllerEndToEnd, ConnectSyncOpenAndSendThroughTheOutboxOnce)
{
    Dovecot::save(kUser, testing::testMessage(QStringLiteral("Welcome"), QStringLiteral("<welcome@example.test>")));

    // Connecting also runs the first sync, which is why the saved message is expected in the state
    // right after.
    await(m_controller.connectImap(testing::testImapConfig(kUser)));
    const auto& state = m_controller.state().value();
    ASSERT_EQ(state.error, std::nullopt);
    ASSERT_EQ(state.accounts, QStringList{testing::testAddress(kUser)});
    ASSERT_EQ(state.messages.size(), 1);

    // Opening fetches and stores the body and marks it \Seen on the server.
    const auto body = await(m_controller.openMessage(state.messages.first()));
    ASSERT_TRUE(body && body->plainText);
    // Read from the store directly, to show that the body was kept and not merely returned.
    EXPECT_TRUE(await(m_store->bodyFor(testing::testAddress(kUser), state.messages.first().remoteId)));
    EXPECT_TRUE(Dovecot::find(kUser, QStringLiteral("<welcome@example.test>")).flags.contains(QStringLiteral("\\Seen")));

    // Undo within the window: nothing goes out, the draft stays.
    await(m_controller.sendLater(draft(QStringLiteral("d-undo"), QStringLiteral("Undone"))));
    await(m_controller.cancelSend(testing::testAddress(kUser), QStringLiteral("d-undo")));
    // Flushes on purpose after the cancel: the draft must no longer be in the outbox to be picked
    // up.
    await(m_controller.flushOutbox());
    EXPECT_EQ(recordedWithSubject(QStringLiteral("Undone")), 0);

    // Two flushes racing over one due outbox draft send it once.
    await(m_controller.saveEditorDraft(
        draft(QStringLiteral("d-race"), QStringLiteral("Raced")).withStatus(QStringLiteral("outbox"),
                                                                           QDateTime::currentDateTime())));
    // Both are started before either is awaited, so the second can find the draft while the first
    // is still sending it.
    auto first = m_controller.flushOutbox();
    auto second = m_controller.flushOutbox();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(recordedWithSubject(QStringLiteral("Raced")), 1);
    // One local copy under SENT as well, so the losing flush did not file a second one.
    EXPECT_EQ(await(m_store->messagesIn(testing::testAddress(kUser), QStringLiteral("SENT"))).size(), 1);

    const auto drafts = await(m_queries.allDrafts());
    // The sent draft is gone from the list, and the cancelled one is back to being an ordinary
    // draft.
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.first().id, QStringLiteral("d-undo"));
    EXPECT_EQ(drafts.first().status, QStringLiteral("draft"));
}

TEST_F(MailControllerEndToEnd, AnArchiveIsReplayedOnTheServer)
{
    Dovecot::save(kUser, testing::testMessage(QStringLiteral("Keep"), QStringLiteral("<keep@example.test>")));
    await(m_controller.connectImap(testing::testImapConfig(kUser)));
    // A copy, because archiving changes the list in the controller's state while the message is
    // still needed.
    const auto messages = m_controller.state().value().messages;
    ASSERT_EQ(messages.size(), 1);

    await(m_controller.archive(messages.first()));

    // The replay runs behind the action.
    EXPECT_TRUE(testing::waitUntil([&] { return m_controller.pendingOperations().isEmpty(); }));
    EXPECT_TRUE(m_controller.state().value().messages.isEmpty());
    // Leaves the target folder open; ImapArchiveTest covers where an archived message goes.
    EXPECT_NE(Dovecot::find(kUser, QStringLiteral("<keep@example.test>")).mailbox, QStringLiteral("INBOX"));
}

TEST_F(MailControllerEndToEnd, AnArchiveWhileTheServerIsUnreachableWaitsForTheNextActionOnTheAccount)
{
    Dovecot::save(kUser, testing::testMessage(QStringLiteral("Later"), QStringLiteral("<later@example.test>")));
    Dovecot::save(kUser, testing::testMessage(QStringLiteral("Other"), QStringLiteral("<other@example.test>")));
    await(m_controller.connectImap(testing::testImapConfig(kUser)));
    const auto messages = m_controller.state().value().messages;
    ASSERT_EQ(messages.size(), 2);
    // Picks the two by subject, so the test does not depend on the order in which the state lists
    // them.
    const auto later = messages.first().subject == QStringLiteral("Later") ? messages.first() : messages.last();
    const auto other = messages.first().subject == QStringLiteral("Later") ? messages.last() : messages.first();

    // Comes after connecting, since the settings have to be in the vault before they can be
    // changed.
    setReachable(false);
    // Must end without an exception although the server cannot be reached: the move is put on the
    // pending list instead.
    await(m_controller.archive(later));
    EXPECT_EQ(m_controller.state().value().messages.size(), 1) << "the local change comes at once";
    ASSERT_EQ(m_controller.pendingOperations().size(), 1);
    EXPECT_EQ(m_controller.pendingOperations().first().attempts, 0) << "an unreachable server refused nothing";
    // The server still has the old state, so the change so far is a local one.
    EXPECT_EQ(Dovecot::find(kUser, QStringLiteral("<later@example.test>")).mailbox, QStringLiteral("INBOX"));

    setReachable(true);
    // Touches another message of the same account. That is enough to replay the waiting archive
    // along with the star, so the pending list has to become empty.
    await(m_controller.toggleStar(other));
    EXPECT_TRUE(testing::waitUntil([&] { return m_controller.pendingOperations().isEmpty(); }));
    EXPECT_NE(Dovecot::find(kUser, QStringLiteral("<later@example.test>")).mailbox, QStringLiteral("INBOX"));
    EXPECT_TRUE(Dovecot::find(kUser, QStringLiteral("<other@example.test>")).flags.contains(QStringLiteral("\\Flagged")));
}

TEST_F(MailControllerEndToEnd, AReplyWrittenOfflineWaitsInTheOutboxAndTheNextSyncDeliversIt)
{
    auto config = testing::testImapConfig(kUser);
    // Sends through Postfix instead of the recorder, because the test looks for the reply in ann's
    // mailbox.
    config.smtpPort = testing::mailEnv("OSTREL_TEST_SMTPS_PORT").toInt();
    await(m_controller.connectImap(config));
    // SetUp wipes bob alone; a message left in ann's INBOX by another test would pass for the
    // delivery.
    Dovecot::wipe(QStringLiteral("ann"));

    setReachable(false);
    const auto outcome = await(m_controller.sendEditor(draft(QStringLiteral("qr-1"), QStringLiteral("Offline reply"))));
    // A server that cannot be reached is a normal result here, reported as queued and not thrown.
    EXPECT_EQ(outcome, SendOutcome::queued);
    const auto waiting = await(m_queries.allDrafts());
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.first().status, QStringLiteral("outbox"));

    setReachable(true);
    // Nobody flushes the outbox here: the sync has to send what waits in it.
    await(m_controller.sync());
    EXPECT_TRUE(await(m_queries.allDrafts()).isEmpty());
    // Accepts the INBOX alone, so a message in another of ann's folders does not end the wait.
    auto arrived = [] {
        for (const auto& message : Dovecot::messages(QStringLiteral("ann"))) {
            if (message.mailbox == QStringLiteral("INBOX")) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(testing::waitForChangesIn(Dovecot::inboxArrivalDirectory(QStringLiteral("ann")), arrived))
        << "Postfix delivered the reply to the recipient's INBOX";
}

TEST_F(MailControllerEndToEnd, ASendLaterGoesOutWhenItsTimerFires)
{
    await(m_controller.connectImap(testing::testImapConfig(kUser)));
    auto due = draft(QStringLiteral("d-later"), QStringLiteral("Timed"));
    await(m_controller.sendLater(due));
    // Nothing goes out while the undo window is open.
    EXPECT_EQ(recordedWithSubject(QStringLiteral("Timed")), 0);
    // The clock moves before the timers, so that code run by the timer already sees the window as
    // over. The other way round it would still read the old time.
    m_clock->set(m_clock->now().addSecs(MailController::kUndoWindow.count()));
    m_timers->advance(MailController::kUndoWindow);
    // The timer starts the send but does not wait for it, so the test watches the directory of the
    // recorder's log. The result is ignored, as the count below fails with the actual number.
    testing::waitForChangesIn(QFileInfo(testing::mailEnv("OSTREL_TEST_RECORDER_LOG")).path(),
                              [&] { return recordedWithSubject(QStringLiteral("Timed")) == 1; });
    EXPECT_EQ(recordedWithSubject(QStringLiteral("Timed")), 1);
}

} // namespace
} // namespace ostrel
