#pragma once

#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/presentation/screen_logic/inbox_context.h"
#include "support/await.h"
#include "support/fake_mail_connections.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::testing {

// The account every fixture message belongs to.
inline const QString kAccount = QStringLiteral("ann@example.test");

// A message of the fixture account, `id` hours old.
inline StoredMessage stored(const QString& id, const QString& screening = QStringLiteral("accepted"),
                            const QString& thread = {})
{
    StoredMessage message;
    message.accountId = kAccount;
    message.remoteId = id;
    message.threadId = thread.isEmpty() ? id : thread;
    message.fromAddress = QStringLiteral("sender-%1@example.test").arg(id);
    message.subject = QStringLiteral("Subject %1").arg(id);
    message.preview = QStringLiteral("Preview %1").arg(id);
    message.sentAt = QDateTime::currentDateTime().addSecs(-3600 * id.toInt());
    message.screeningState = screening;
    return message;
}

// A real mail controller over an in-memory store, offline, and the context
// the mail screens share.
class MailScreenTest : public ::testing::Test {
protected:
    // `messages` are stored; the account is registered only when `connected`.
    void start(const QList<StoredMessage>& messages, bool connected = true, bool canCompose = false)
    {
        await([&]() -> QCoro::Task<void> {
            if (connected) {
                co_await store->registerAccount(kAccount, QStringLiteral("imap_smtp"));
            }
            for (const auto& message : messages) {
                co_await store->upsertMessage(message);
            }
        }());
        MailController::Dependencies dependencies{
            .store = fixedMessageStore(store),
            .connections = connections,
            .notifications = nullptr,
            .attachmentsBase = QDir::tempPath(),
        };
        context.mail = std::make_shared<MailController>(std::move(dependencies));
        context.queries = std::make_shared<MailQueries>(fixedMessageStore(store), connections);
        if (canCompose) {
            context.openComposer = [this](std::optional<ReplySeed> seed) { composed.append(seed); };
        }
        await(context.mail->ensureRestored());
    }

    // Files the stored message `id` in `folder`, as an earlier session would have.
    void file(const QString& id, const QString& folder)
    {
        await(store->setFolder(kAccount, id, folder));
    }

    QString folderOf(const QString& id)
    {
        for (const QString& folder : {QStringLiteral("INBOX"), QStringLiteral("ARCHIVE"), QStringLiteral("TRASH"),
                                      QStringLiteral("SNOOZED")}) {
            for (const auto& message : await(store->messagesIn(kAccount, folder))) {
                if (message.remoteId == id) {
                    return folder;
                }
            }
        }
        return {};
    }

    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    // Replaced before start() by tests that need a server's answers.
    std::shared_ptr<MailConnections> connections = std::make_shared<FakeMailConnections>();
    InboxContext context{
        .mail = nullptr,
        .selection = std::make_shared<MessageSelection>(),
        .searchQuery = std::make_shared<ObservableValue<QString>>(),
        .clock = std::make_shared<SystemClock>(),
    };
    QList<std::optional<ReplySeed>> composed;
};

} // namespace ostrel::testing
