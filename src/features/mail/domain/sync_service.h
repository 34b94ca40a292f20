#pragma once

#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/message_store.h"
#include "features/screening/domain/screening_engine.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ostrel {

// One sync pass of one account: the changes since the stored cursor are
// fetched, screened and stored, then the new cursor is saved. Made for one
// pass and dropped after it; the three collaborators must outlive the pass.
class SyncService {
public:
    SyncService(MessageStore& store, MailProvider& provider, const ScreeningEngine& engine);

    // A failure ends the pass before the cursor is saved, so the next pass
    // receives the same changes again; only a message gone from the server
    // or one that is not read (both final) lets the pass go on. Answers the
    // stored messages that took the provider's new ids, old id to new (none
    // unless the provider renamed its ids).
    QCoro::Task<QHash<QString, QString>> syncAccount(QString accountId);

private:
    // The message the provider listed, or nothing when the server no longer
    // has it; one that is not read (UnreadableMessage) comes back as its id
    // with the reason as its text.
    QCoro::Task<std::optional<MailMessage>> fetchListed(QString remoteId);
    // Files the account's stored messages under the provider's new ids.
    QCoro::Task<QHash<QString, QString>> renameStoredMessages(QString accountId);

    MessageStore& m_store;
    MailProvider& m_provider;
    const ScreeningEngine& m_engine;
};

} // namespace ostrel
