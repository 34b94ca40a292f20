#pragma once

#include "features/mail/domain/draft_message.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/mail_provider.h"
#include "features/mail/domain/message_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>

namespace ostrel {

// The message to send for a stored draft: its files (a path that no longer
// exists is left out), the forwarded message's attachments downloaded from
// the provider (a failed download fails the compose), and the account's
// signature when the draft asks for it; its Message-ID is the draft's own.
QCoro::Task<DraftMessage> composeLocal(std::shared_ptr<MessageStore> store, LocalDraft draft,
                                       std::shared_ptr<MailProvider> provider);

// The left part of the draft's Message-ID: derived from the account and the
// draft, so every attempt (a retry, a Send anyway) carries the same one.
QString messageIdTokenFor(const LocalDraft& draft);

// The header a sent draft is recorded under: "sent-" + its id, read, accepted,
// "To: " and the recipients as the sender line, the body's first 140
// characters on one line as the preview.
StoredMessage sentHeaderFor(const LocalDraft& draft, const QDateTime& now);

// Files the sent draft in "SENT" with its plain body, so it shows in the Sent
// folder and in its conversation.
QCoro::Task<void> recordSent(std::shared_ptr<MessageStore> store, LocalDraft draft, QDateTime now);

} // namespace ostrel
