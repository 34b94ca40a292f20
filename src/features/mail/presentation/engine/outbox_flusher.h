#pragma once

#include "core/async/async_mutex.h"
#include "core/async/clock.h"
#include "features/mail/domain/local_draft.h"
#include "features/mail/domain/mail_connections.h"
#include "features/mail/domain/message_store.h"
#include "features/mail/presentation/engine/send_outcome.h"
#include "features/mail/presentation/engine/send_report.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>

#include <memory>

namespace ostrel {

// Sends what waits in the outbox, each message once: flushes take turns; a
// draft goes out only after the store's durable claim moved it from "outbox"
// to "sending", which fails for a draft taken back, deleted, already claimed
// or already sent; what an attempt writes afterwards replaces only the
// claimed copy. A send whose failure says it may have delivered is held as
// "unconfirmed", one the server refused for good as "not_sent" with the
// reason; both wait for the user instead of being retried.
//
// A send that has started finishes its bookkeeping even when the owner is
// gone (it holds only shared state); `stop()` keeps new sends from starting.
class OutboxFlusher {
public:
    // How each queued draft's attempt ends is published to `reports`.
    OutboxFlusher(std::shared_ptr<MailConnections> connections, std::shared_ptr<const Clock> clock,
                  std::shared_ptr<SendReports> reports);

    // Sends every outbox draft of the accounts whose send time has come, and
    // answers when the next one that still waits falls due (none when no
    // draft waits for a time). Per-draft failures are swallowed (the draft
    // stays in the outbox); a failure to read an outbox list is raised.
    QCoro::Task<std::optional<QDateTime>> flush(std::shared_ptr<MessageStore> store, QStringList accounts);

    // Sends a draft at once, through the outbox's claim. On failure the
    // draft is held as a queued attempt's would be.
    QCoro::Task<SendOutcome> sendNow(std::shared_ptr<MessageStore> store, LocalDraft draft);

    // Turns a queued draft back into a draft with no send time. False when it
    // is not in the outbox any more: it is being sent or went out.
    QCoro::Task<bool> cancel(std::shared_ptr<MessageStore> store, QString accountId, QString draftId);

    // No send starts after this; one already handed to the server finishes.
    void stop() { m_state->stopped = true; }

    bool isInFlight(const QString& draftId) const { return m_state->inFlight.contains(draftId); }

private:
    struct State {
        std::shared_ptr<MailConnections> connections;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<SendReports> reports;
        AsyncMutex flushing;
        QSet<QString> inFlight;
        bool stopped = false;
    };

    // A send that did not go says why.
    struct Delivery {
        SendOutcome outcome = SendOutcome::sent;
        std::optional<QString> failure;
    };

    static QCoro::Task<std::optional<QDateTime>> flushIn(std::shared_ptr<State> state,
                                                         std::shared_ptr<MessageStore> store, QStringList accounts);
    static QCoro::Task<void> sendQueued(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                        LocalDraft listed);
    static QCoro::Task<SendOutcome> sendNowIn(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                              LocalDraft draft);
    // Sends a claimed draft and records how it went; nothing when the draft
    // was deleted or taken back during the attempt.
    static QCoro::Task<std::optional<Delivery>> deliver(std::shared_ptr<State> state,
                                                        std::shared_ptr<MessageStore> store, LocalDraft claimed);
    static QCoro::Task<bool> cancelIn(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                      QString accountId, QString draftId);

    std::shared_ptr<State> m_state;
};

} // namespace ostrel
