#include "features/mail/presentation/engine/outbox_flusher.h"

#include "core/errors/error_text.h"
#include "core/errors/ostrel_exception.h"
#include "features/mail/domain/draft_delivery_statuses.h"
#include "features/mail/domain/send_failure.h"
#include "features/mail/presentation/engine/account_provider.h"
#include "features/mail/presentation/engine/outgoing_mail.h"

namespace ostrel {
namespace {

// Clears a draft's in-flight mark however its send ends.
class InFlightMark {
public:
    InFlightMark(QSet<QString>& inFlight, QString draftId)
        : m_inFlight(inFlight)
        , m_draftId(std::move(draftId))
    {
        m_inFlight.insert(m_draftId);
    }
    ~InFlightMark() { m_inFlight.remove(m_draftId); }
    InFlightMark(const InFlightMark&) = delete;
    InFlightMark& operator=(const InFlightMark&) = delete;

private:
    QSet<QString>& m_inFlight;
    QString m_draftId;
};

std::optional<LocalDraft> findDraft(const QList<LocalDraft>& drafts, const QString& id)
{
    for (const auto& draft : drafts) {
        if (draft.id == id) {
            return draft;
        }
    }
    return std::nullopt;
}

} // namespace

OutboxFlusher::OutboxFlusher(std::shared_ptr<MailConnections> connections, std::shared_ptr<const Clock> clock,
                             std::shared_ptr<SendReports> reports)
    : m_state(std::make_shared<State>())
{
    m_state->connections = std::move(connections);
    m_state->clock = std::move(clock);
    m_state->reports = std::move(reports);
}

QCoro::Task<std::optional<QDateTime>> OutboxFlusher::flush(std::shared_ptr<MessageStore> store, QStringList accounts)
{
    return flushIn(m_state, std::move(store), std::move(accounts));
}

QCoro::Task<SendOutcome> OutboxFlusher::sendNow(std::shared_ptr<MessageStore> store, LocalDraft draft)
{
    return sendNowIn(m_state, std::move(store), std::move(draft));
}

QCoro::Task<bool> OutboxFlusher::cancel(std::shared_ptr<MessageStore> store, QString accountId, QString draftId)
{
    return cancelIn(m_state, std::move(store), std::move(accountId), std::move(draftId));
}

QCoro::Task<std::optional<QDateTime>> OutboxFlusher::flushIn(std::shared_ptr<State> state,
                                                             std::shared_ptr<MessageStore> store, QStringList accounts)
{
    // A flush that overlaps another (the delayed-send timer and a sync) waits
    // for it, then reads the outbox afresh.
    auto turn = co_await state->flushing.lock();
    std::optional<QDateTime> nextDue;
    for (const auto& account : accounts) {
        const auto drafts = co_await store->draftsFor(account, draft_statuses::outbox);
        for (const auto& draft : drafts) {
            if (!isClaimable(draft, state->clock->now())) {
                if (!nextDue || *draft.sendAfter < *nextDue) {
                    nextDue = draft.sendAfter;
                }
                continue;
            }
            try {
                co_await sendQueued(state, store, draft);
            } catch (...) {
                // The draft stays in the outbox for the next flush.
            }
        }
    }
    co_return nextDue;
}

QCoro::Task<void> OutboxFlusher::sendQueued(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                            LocalDraft listed)
{
    if (state->stopped) {
        co_return;
    }
    // The claim decides: an undo, an edit, a delete or another send since
    // the list was read leaves nothing to claim.
    const auto claimed = co_await store->claimForSending(listed.accountId, listed.id, state->clock->now());
    if (!claimed) {
        co_return;
    }
    const InFlightMark mark(state->inFlight, listed.id);
    const auto delivery = co_await deliver(state, store, *claimed);
    if (delivery) {
        state->reports->publish(
            SendReport{.draftId = listed.id, .outcome = delivery->outcome, .failure = delivery->failure});
    }
}

QCoro::Task<SendOutcome> OutboxFlusher::sendNowIn(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                                  LocalDraft draft)
{
    // Through the outbox like any queued message, so that a send interrupted
    // by the end of the program is never repeated by itself.
    const auto queued = draft.withStatus(draft_statuses::outbox, state->clock->now(), std::optional<QDateTime>());
    if (state->stopped) {
        co_return SendOutcome::queued;
    }
    const bool saved = co_await store->saveDraftUnlessSent(queued);
    if (!saved) {
        // Being sent, or gone out already.
        co_return SendOutcome::queued;
    }
    const auto claimed = co_await store->claimForSending(draft.accountId, draft.id, state->clock->now());
    if (!claimed) {
        // Another flush took it.
        co_return SendOutcome::queued;
    }
    const InFlightMark mark(state->inFlight, draft.id);
    const auto delivery = co_await deliver(state, store, *claimed);
    co_return delivery ? delivery->outcome : SendOutcome::queued;
}

QCoro::Task<std::optional<OutboxFlusher::Delivery>> OutboxFlusher::deliver(std::shared_ptr<State> state,
                                                                            std::shared_ptr<MessageStore> store,
                                                                            LocalDraft claimed)
{
    std::exception_ptr failure;
    try {
        auto provider = co_await providerForAccount(store, state->connections, claimed.accountId);
        auto message = co_await composeLocal(store, claimed, provider);
        co_await provider->send(std::move(message));
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        const QString why = errorText(failure);
        Delivery delivery{.outcome = SendOutcome::queued, .failure = why};
        auto held = claimed.withStatus(draft_statuses::outbox, state->clock->now());
        if (sendMayHaveBeenDelivered(failure)) {
            delivery.outcome = SendOutcome::unconfirmed;
            held.status = draft_statuses::unconfirmed;
        } else if (sendWasRefused(failure)) {
            delivery.outcome = SendOutcome::notSent;
            held.status = draft_statuses::notSent;
            held.failure = why;
        }
        // Only over the claimed copy: a draft deleted or taken back during
        // the attempt stays so.
        const bool kept = co_await store->replaceDraft(held, draft_statuses::sending);
        if (!kept) {
            co_return std::nullopt;
        }
        co_return delivery;
    }

    // Sent: its copy in "SENT" is what keeps it from being claimed again.
    try {
        co_await recordSent(store, claimed, state->clock->now());
    } catch (...) {
        // The message went out; only its copy in "SENT" is missing. The draft
        // stays "sending", which no flush claims.
        co_return Delivery{.outcome = SendOutcome::sent, .failure = std::nullopt};
    }
    try {
        co_await store->deleteDraft(claimed.accountId, claimed.id);
    } catch (...) {
        // Left "sending" beside its copy in "SENT": never claimed again.
    }
    co_return Delivery{.outcome = SendOutcome::sent, .failure = std::nullopt};
}

QCoro::Task<bool> OutboxFlusher::cancelIn(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                          QString accountId, QString draftId)
{
    const auto outbox = co_await store->draftsFor(accountId, draft_statuses::outbox);
    const auto queued = findDraft(outbox, draftId);
    if (!queued) {
        co_return false;
    }
    // Only while it is still in the outbox: a send that claimed it meanwhile has it.
    const auto taken = queued->withStatus(draft_statuses::draft, state->clock->now(), std::optional<QDateTime>());
    co_return co_await store->replaceDraft(taken, draft_statuses::outbox);
}

} // namespace ostrel
