// MailController: drafts and signatures, the delayed send with undo, the
// immediate send and the outbox.

#include "features/mail/presentation/mail_controller.h"

#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/outbox_flusher.h"
#include "features/mail/presentation/server_change_queue.h"

namespace ostrel {

QCoro::Task<void> MailController::saveEditorDraft(LocalDraft draft)
{
    auto store = co_await this->store();
    co_await within(store->saveDraft(std::move(draft)));
}

QCoro::Task<std::optional<QString>> MailController::signatureOf(QString accountId)
{
    auto store = co_await this->store();
    co_return co_await within(store->signatureOf(std::move(accountId)));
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
    startDelayedFlush();
}

void MailController::startDelayedFlush()
{
    // A timer that is idle again is reused, so repeated sends do not pile up timers.
    Timer* timer = nullptr;
    for (auto* candidate : m_flushTimers) {
        if (!candidate->isActive()) {
            timer = candidate;
            break;
        }
    }
    if (!timer) {
        timer = &m_scope.makeTimer(*m_deps.timers);
        m_flushTimers.push_back(timer);
    }
    timer->startOnce(kSendLaterFlushDelay, [this] { m_scope.start(flushOutbox()); });
}

QCoro::Task<void> MailController::cancelSend(QString accountId, QString draftId)
{
    auto store = co_await this->store();
    co_await within(m_outbox->cancel(store, std::move(accountId), std::move(draftId)));
}

QCoro::Task<SendOutcome> MailController::sendEditor(LocalDraft draft)
{
    const auto accountId = draft.accountId;
    auto store = co_await this->store();
    const auto outcome = co_await within(m_outbox->sendNow(store, std::move(draft)));
    if (outcome == SendOutcome::sent) {
        // Its copy for the server's Sent mailbox goes without keeping the
        // user waiting.
        m_scope.start(drain(accountId));
    }
    co_return outcome;
}

QCoro::Task<void> MailController::flushOutbox()
{
    auto store = co_await this->store();
    co_await within(m_outbox->flush(store, m_state.value().accounts));
    co_await replayQueuedChanges();
}

QCoro::Task<void> MailController::replayQueuedChanges()
{
    // Copies of sent mail, and changes a server could not take before, are
    // tried again with every flush, and so after every sync.
    try {
        co_await within(m_changes->ensureLoaded());
    } catch (const TaskScopeDisposed&) {
        throw;
    } catch (...) {
        // The store could not be read: the next flush tries again.
        co_return;
    }
    const auto accounts = m_state.value().accounts;
    for (const auto& account : accounts) {
        if (m_changes->hasPending(account)) {
            co_await drain(account);
        }
    }
}

} // namespace ostrel
