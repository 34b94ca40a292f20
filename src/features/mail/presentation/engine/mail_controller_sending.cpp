// MailController: drafts and signatures, the delayed send with undo, the
// immediate send and the outbox.

#include "features/mail/presentation/engine/mail_controller.h"

#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/engine/outbox_flusher.h"

#include <algorithm>

namespace ostrel {

QCoro::Task<bool> MailController::saveEditorDraft(LocalDraft draft)
{
    auto store = co_await this->store();
    co_return co_await within(store->saveDraftUnlessSent(std::move(draft)));
}

QCoro::Task<void> MailController::setSignature(QString accountId, std::optional<QString> signature)
{
    auto store = co_await this->store();
    co_await within(store->setSignature(std::move(accountId), std::move(signature)));
}

QCoro::Task<void> MailController::deleteEditorDraft(QString accountId, QString draftId)
{
    auto store = co_await this->store();
    co_await within(store->deleteDraft(std::move(accountId), std::move(draftId)));
}

QCoro::Task<void> MailController::sendLater(LocalDraft draft)
{
    const auto now = m_deps.clock->now();
    const std::optional<QDateTime> sendAfter = now.addSecs(kUndoWindow.count());
    auto store = co_await this->store();
    co_await within(store->saveDraft(draft.withStatus(draft_statuses::outbox, now, sendAfter)));
    flushOutboxAt(*sendAfter);
}

void MailController::flushOutboxAt(const QDateTime& due)
{
    if (m_outboxDue && *m_outboxDue <= due) {
        return;
    }
    if (!m_outboxTimer) {
        m_outboxTimer = &m_scope.makeTimer(*m_deps.timers);
    }
    m_outboxDue = due;
    // A timer may fire a little early; the flush then sets it again for
    // what is left, so nothing waits for the next sync.
    const auto delay = std::chrono::milliseconds(std::max<qint64>(0, m_deps.clock->now().msecsTo(due)));
    m_outboxTimer->startOnce(delay, [this] {
        m_outboxDue.reset();
        m_scope.start(flushOutbox());
    });
}

QCoro::Task<bool> MailController::cancelSend(QString accountId, QString draftId)
{
    auto store = co_await this->store();
    co_return co_await within(m_outbox->cancel(store, std::move(accountId), std::move(draftId)));
}

QCoro::Task<void> MailController::sendAgain(LocalDraft draft)
{
    const auto now = m_deps.clock->now();
    auto queued = draft.withStatus(draft_statuses::outbox, now, std::optional<QDateTime>());
    queued.failure.reset();
    auto store = co_await this->store();
    const bool held = co_await within(store->replaceDraft(queued, draft.status));
    if (held) {
        flushOutboxAt(now);
    }
}

QCoro::Task<void> MailController::sendWaitingNow()
{
    const auto now = m_deps.clock->now();
    auto store = co_await this->store();
    for (const auto& account : m_state.value().accounts) {
        for (const auto& draft : co_await within(store->draftsFor(account, draft_statuses::outbox))) {
            if (draft.sendAfter && *draft.sendAfter > now) {
                co_await within(store->replaceDraft(
                    draft.withStatus(draft_statuses::outbox, now, std::optional(now)), draft_statuses::outbox));
            }
        }
    }
    co_await flushOutbox();
}

QCoro::Task<SendOutcome> MailController::sendEditor(LocalDraft draft)
{
    auto store = co_await this->store();
    co_return co_await within(m_outbox->sendNow(store, std::move(draft)));
}

QCoro::Task<void> MailController::flushOutbox()
{
    auto store = co_await this->store();
    const auto nextDue = co_await within(m_outbox->flush(store, m_state.value().accounts));
    if (nextDue) {
        flushOutboxAt(*nextDue);
    }
}

} // namespace ostrel
