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

bool isDue(const LocalDraft& draft, const QDateTime& now)
{
    return !draft.sendAfter || *draft.sendAfter <= now;
}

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
            if (!isDue(draft, state->clock->now())) {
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
    if (state->stopped || state->inFlight.contains(listed.id) || state->sent.contains(listed.id)) {
        co_return;
    }
    InFlightMark mark(state->inFlight, listed.id);
    // Read again: an undo or an earlier send may have changed it since the
    // list was read. An undo that comes from now on sees the mark and leaves
    // the draft alone.
    const auto outbox = co_await store->draftsFor(listed.accountId, draft_statuses::outbox);
    const auto current = findDraft(outbox, listed.id);
    if (!current || !isDue(*current, state->clock->now()) || state->stopped) {
        co_return;
    }
    co_await store->saveDraft(current->withStatus(draft_statuses::sending, state->clock->now()));
    const Delivery delivery = co_await deliver(state, store, *current, *current);
    state->reports->publish(SendReport{.draftId = listed.id, .outcome = delivery.outcome, .failure = delivery.failure});
}

QCoro::Task<SendOutcome> OutboxFlusher::sendNowIn(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                                  LocalDraft draft)
{
    const auto queued = draft.withStatus(draft_statuses::outbox, state->clock->now());
    if (state->stopped || state->inFlight.contains(draft.id) || state->sent.contains(draft.id)) {
        // Not ours to send now: the outbox (or the send under way) takes it.
        co_return SendOutcome::queued;
    }
    InFlightMark mark(state->inFlight, draft.id);
    const Delivery delivery = co_await deliver(state, store, draft, queued);
    co_return delivery.outcome;
}

QCoro::Task<OutboxFlusher::Delivery> OutboxFlusher::deliver(std::shared_ptr<State> state,
                                                             std::shared_ptr<MessageStore> store, LocalDraft draft,
                                                             LocalDraft ifNotSent)
{
    std::exception_ptr failure;
    try {
        auto provider = co_await providerForAccount(store, state->connections, draft.accountId);
        auto message = co_await composeLocal(store, draft, provider);
        co_await provider->send(std::move(message));
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        const QString why = errorText(failure);
        if (sendMayHaveBeenDelivered(failure)) {
            co_await store->saveDraft(draft.withStatus(draft_statuses::unconfirmed, state->clock->now()));
            co_return Delivery{.outcome = SendOutcome::unconfirmed, .failure = why};
        }
        co_await store->saveDraft(ifNotSent);
        co_return Delivery{.outcome = SendOutcome::queued, .failure = why};
    }

    // Sent: whatever fails from here on, it is never sent again.
    state->sent.insert(draft.id);
    try {
        co_await recordSent(store, draft, state->clock->now());
    } catch (...) {
        // The message went out; only its copy in "SENT" is missing.
    }
    try {
        co_await store->deleteDraft(draft.accountId, draft.id);
    } catch (...) {
        // Left marked "sending", so no later flush picks it up again.
    }
    co_return Delivery{.outcome = SendOutcome::sent, .failure = std::nullopt};
}

QCoro::Task<bool> OutboxFlusher::cancelIn(std::shared_ptr<State> state, std::shared_ptr<MessageStore> store,
                                          QString accountId, QString draftId)
{
    const auto outbox = co_await store->draftsFor(accountId, draft_statuses::outbox);
    const auto queued = findDraft(outbox, draftId);
    // Checked after the read: a send that started meanwhile has the draft.
    if (!queued || state->inFlight.contains(draftId) || state->sent.contains(draftId)) {
        co_return false;
    }
    co_await store->saveDraft(queued->withStatus(draft_statuses::draft, state->clock->now(), std::optional<QDateTime>()));
    co_return true;
}

} // namespace ostrel
