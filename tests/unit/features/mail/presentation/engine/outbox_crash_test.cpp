// The program is killed (SIGKILL) while a message it claimed from the outbox
// is with the server. The next start must not send it again by itself: the
// message waits, marked as perhaps sent, until the user sends it anyway.

#include "features/mail/data/store/database_message_store.h"
#include "features/mail/domain/draft_delivery_statuses.h"
#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/outgoing_mail.h"
#include "support/await.h"
#include "support/fake_mail_connections.h"
#include "support/temp_database.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

const QString kAccount = QStringLiteral("ann@example.test");

// The draft is stored with outbox status already, so the sender's first flush finds it without a
// compose step.
LocalDraft queuedDraft()
{
    LocalDraft draft;
    draft.id = QStringLiteral("d1");
    draft.accountId = kAccount;
    draft.to = {QStringLiteral("zoe@example.test")};
    draft.subject = QStringLiteral("Hello");
    draft.body = QStringLiteral("Hi Zoe");
    draft.status = draft_statuses::outbox;
    draft.updatedAt = QDateTime::currentDateTime().addSecs(-60);
    return draft;
}

// Runs the sender on the same database and kills it only after its "sending" line, which it prints
// once the server holds the message. Killing earlier could leave the message unclaimed, and the
// test would then prove nothing. The ASSERT macros return from this function alone, so the caller
// has to check for a fatal failure itself.
void killWhileSending(const QString& path)
{
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sender.start(QStringLiteral(OSTREL_OUTBOX_CRASH_SENDER_PATH), {path});
    ASSERT_TRUE(sender.waitForStarted());
    ASSERT_TRUE(sender.waitForReadyRead(30000)) << "the sender never reached the server";
    ASSERT_EQ(sender.readLine().trimmed(), "sending");
    sender.kill();
    // Waits until the process is gone, so that it no longer has the database open when the test
    // opens it again.
    ASSERT_TRUE(sender.waitForFinished());
}

TEST(OutboxCrash, AMessageClaimedWhenTheProgramWasKilledWaitsForTheUser)
{
    testing::TempDatabase temp;
    {
        // This store lives only in the inner scope, so it is destroyed before the sender opens the
        // file.
        DatabaseMessageStore store(temp.open());
        await(store.registerAccount(kAccount, provider_types::imapSmtp));
        await(store.saveDraft(queuedDraft()));
    }
    killWhileSending(temp.path());
    if (HasFatalFailure()) {
        return;
    }

    auto store = std::make_shared<DatabaseMessageStore>(temp.open());
    auto server = std::make_shared<testing::FakeMailServer>();
    MailController mail(MailController::Dependencies {
        .store = fixedMessageStore(store),
        .connections = std::make_shared<testing::FakeMailConnections>(server),
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
    });
    await(mail.ensureRestored());
    await(mail.flushOutbox());
    await(mail.sync());
    // A flush and a full sync have both run by now, and neither may pick up the claimed message.
    EXPECT_TRUE(server->sent.isEmpty());
    const auto held = await(store->draftsFor(kAccount));
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first().status, draft_statuses::unconfirmed);

    await(mail.sendAgain(held.first()));
    await(mail.flushOutbox());
    ASSERT_EQ(server->sent.size(), 1);
    // The token is derived from the held draft, so the message sent by the user's choice can be
    // matched to that draft.
    EXPECT_EQ(server->sent.first().messageIdToken, messageIdTokenFor(held.first()));
    EXPECT_TRUE(await(store->draftsFor(kAccount)).isEmpty());
    mail.dispose();
}

} // namespace
} // namespace ostrel
