/*
 * Builds a mail controller over fakes and recorders, so that a test can drive it step by step and
 * then look at what it did. The store, the fake server, the clock and the timers are shared by the
 * controller and the test body, and the query object reads the same store and server. A test
 * usually seeds the store or the server, restores the controller, awaits one of its tasks, and
 * checks the published state or the recorded calls. The clock and the timers are separate objects,
 * so moving time forward means setting one and advancing the other.
 */
#pragma once

#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"
#include "flaky_store.h"
#include "support/await.h"
#include "support/manual_clock.h"
#include "support/manual_timers.h"
#include "support/qt_printers.h"
#include "support/fake_mail_connections.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::testing {

inline const QString kAnn = QStringLiteral("ann@example.com");
inline const QString kBob = QStringLiteral("bob@example.org");

struct RecordingNotifications final : Notifications {
    QStringList shown;
    QCoro::Task<void> showNewMail(QString text) override
    {
        shown.append(text);
        co_return;
    }
};

// Starts signed out. Each push is kept as its own inner list, so two pushes of one rule can be
// told from one push of two.
struct RecordingRulePublisher final : SenderRulePublisher {
    bool signedIn = false;
    QList<QList<SenderRuleUpload>> pushes;
    bool isSignedIn() const override { return signedIn; }
    QCoro::Task<void> pushSenderRules(QList<SenderRuleUpload> rules) override
    {
        pushes.append(rules);
        co_return;
    }
};

struct RecordingBackup final : AccountBackup {
    QStringList backedUp;
    QCoro::Task<void> backupAccount(QString accountId, QString providerType) override
    {
        backedUp.append(accountId + QLatin1Char(':') + providerType);
        co_return;
    }
};

// A controller over the in-memory store (which can be made to fail), the
// fake mail server, a manual clock and manual timers.
class ControllerTest : public ::testing::Test {
protected:
    // The body runs after the member initialisers, so the fakes that makeController() hands over
    // already exist.
    ControllerTest() { m_controller = makeController(); }

    // Another call gives a second controller over the same store, server, clock and timers.
    std::unique_ptr<MailController> makeController()
    {
        return std::make_unique<MailController>(MailController::Dependencies{
            .store = fixedMessageStore(m_store),
            .connections = std::make_shared<FakeMailConnections>(m_server),
            .notifications = m_notifications,
            .attachmentsBase = m_files.path(),
            .clock = m_clock,
            .timers = m_timers,
            .rulePublisher = m_publisher,
            .accountBackup = m_backup,
        });
    }

    MailController& controller() { return *m_controller; }
    MailQueries& queries() { return m_queries; }
    const MailState& state() const { return m_controller->state().value(); }
    MessageStore& store() { return *m_store; }

    // Registers the accounts and restores the controller from the store.
    void restoreWith(const QStringList& accounts)
    {
        // The accounts go into the store before the restore, because a controller restores once
        // and a repeated call does not read them again.
        for (const auto& account : accounts) {
            await(m_store->registerAccount(account, QStringLiteral("imap_smtp")));
        }
        await(controller().ensureRestored());
    }

    // A synced inbox header, dated `minute` minutes after 9:00 on 5 Jan 2026.
    StoredMessage header(const QString& accountId, const QString& remoteId, int minute = 0,
                         const QString& state = screening_states::accepted)
    {
        // The value is not saved here; stored() does that. A negative minute is allowed: -500
        // gives 00:40 on the same day.
        return StoredMessage{.accountId = accountId,
                             .remoteId = remoteId,
                             .fromAddress = QStringLiteral("carl@example.net"),
                             .subject = QStringLiteral("Subject ") + remoteId,
                             .preview = QStringLiteral("Preview of ") + remoteId,
                             .sentAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0)).addSecs(60 * minute),
                             .rfcMessageId = QStringLiteral("<%1@example.net>").arg(remoteId),
                             .screeningState = state};
    }

    StoredMessage stored(const StoredMessage& message)
    {
        // Writes past the controller, whose published state stays as it was until it reads the
        // store again.
        await(m_store->upsertMessage(message));
        return message;
    }

    // A new message on the server that the next sync delivers.
    void arrives(const QString& accountId, const QString& remoteId, const QString& from)
    {
        // The message must be in the mailbox and its id in newIds: an id without a message makes
        // the account's sync fail.
        auto& mailbox = m_server->mailbox(accountId);
        mailbox.add(remoteId, from).sentAt = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
        mailbox.syncResult.newIds.append(remoteId);
    }

    void acceptSender(const QString& accountId, const QString& address)
    {
        // The address is saved as given, so pass it already normalised.
        await(m_store->saveSenderRule(accountId, SenderRule{.ruleType = RuleType::address,
                                                            .normalizedValue = address,
                                                            .action = SenderAction::accept}));
    }

    QStringList remoteIdsShown() const
    {
        // Keeps the order of the state and does not look at the screening state, so held messages
        // are listed too.
        QStringList ids;
        for (const auto& message : state().messages) {
            ids.append(message.remoteId);
        }
        return ids;
    }

    std::shared_ptr<FlakyStore> m_store = std::make_shared<FlakyStore>();
    std::shared_ptr<FakeMailServer> m_server = std::make_shared<FakeMailServer>();
    std::shared_ptr<RecordingNotifications> m_notifications = std::make_shared<RecordingNotifications>();
    std::shared_ptr<RecordingRulePublisher> m_publisher = std::make_shared<RecordingRulePublisher>();
    std::shared_ptr<RecordingBackup> m_backup = std::make_shared<RecordingBackup>();
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimers> m_timers = std::make_shared<ManualTimers>();
    QTemporaryDir m_files;
    // Declared after the fakes and the temporary directory, so it is destroyed before them.
    std::unique_ptr<MailController> m_controller;
    // The initialiser reads m_store and m_server, so this member must stay below both.
    MailQueries m_queries{fixedMessageStore(m_store), std::make_shared<FakeMailConnections>(m_server)};
};

} // namespace ostrel::testing
