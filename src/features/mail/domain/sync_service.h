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

    // Catches nothing: a failure ends the pass before the cursor is saved, so
    // the next pass receives the same changes again.
    QCoro::Task<void> syncAccount(QString accountId);

private:
    // The message the provider listed, or nothing when the server no longer
    // has it.
    QCoro::Task<std::optional<MailMessage>> fetchListed(QString remoteId);

    MessageStore& m_store;
    MailProvider& m_provider;
    const ScreeningEngine& m_engine;
};

} // namespace ostrel
