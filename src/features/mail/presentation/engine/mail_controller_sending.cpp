// MailController: drafts and signatures, the delayed send with undo, the
// immediate send and the outbox.

#include "features/mail/presentation/engine/mail_controller.h"

#include "features/mail/domain/mail_vocabulary.h"
#include "features/mail/presentation/engine/outbox_flusher.h"

namespace ostrel {

QCoro::Task<void> MailController::saveEditorDraft(LocalDraft draft)
{
    auto store = co_await this->store();
    co_await within(store->saveDraft(std::move(draft)));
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
    auto store = co_await this->store();
    co_return co_await within(m_outbox->sendNow(store, std::move(draft)));
}

QCoro::Task<void> MailController::flushOutbox()
{
    auto store = co_await this->store();
    co_await within(m_outbox->flush(store, m_state.value().accounts));
}

} // namespace ostrel
