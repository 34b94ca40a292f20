#pragma once

#include "features/mail/domain/draft_kind.h"
#include "features/mail/domain/reply_seed.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/engine/mail_queries.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace ostrel {

// The compose window's starting point for answering `message`: the full
// message is fetched first (the reply quotes it and reply-all reads its
// recipients), and the message's own account is the one that answers.
QCoro::Task<ReplySeed> replySeedFor(std::shared_ptr<MailQueries> queries, StoredMessage message, DraftKind kind);

} // namespace ostrel
