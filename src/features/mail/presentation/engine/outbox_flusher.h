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

// Sends what waits in the outbox, and never the same message twice: flushes
// take turns; a draft is marked in flight (in memory, and as "sending" in the
// store) before it goes out; a draft that went out is never sent again in
// this run, even when recording or deleting it failed afterwards; and a send
// whose failure says it may have delivered is held as "unconfirmed" for the
// user instead of being retried.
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

    // Sends a draft at once. On failure the draft is saved to the outbox
    // (send time kept) or, when it may have been delivered, held.
    QCoro::Task<SendOutcome> sendNow(std::shared_ptr<MessageStore> store, LocalDraft draft);

    // Turns a queued draft back into a draft with no send time. False when it
    // is not in the outbox any more or is being sent.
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
        QSet<QString> sent;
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
    static QCoro::Task<Delivery> deliver(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                         LocalDraft draft, LocalDraft ifNotSent);
    static QCoro::Task<bool> cancelIn(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                      QString accountId, QString draftId);

    std::shared_ptr<State> m_state;
};

} // namespace ostrel
