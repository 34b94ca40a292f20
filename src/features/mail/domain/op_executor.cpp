#include "features/mail/domain/op_executor.h"

#include "core/errors/ostrel_exception.h"
#include "features/mail/domain/mail_vocabulary.h"

#include <optional>

namespace ostrel {
namespace {

QString payloadText(const PendingOperation& operation, const QString& key, const QString& fallback)
{
    const auto value = operation.payload.value(key);
    return value.isValid() ? value.toString() : fallback;
}

std::optional<QString> optionalPayloadText(const PendingOperation& operation, const QString& key)
{
    const auto value = operation.payload.value(key);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

OpExecutor::OpExecutor(PendingOperationQueue& queue, MailProvider& provider)
    : m_queue(queue)
    , m_provider(provider)
{
}

QCoro::Task<void> OpExecutor::drain(Filter filter)
{
    // Works on the list as it is now: operations enqueued meanwhile wait for
    // the next drain.
    const auto operations = m_queue.pending();
    for (const auto& operation : operations) {
        if (!filter(operation)) {
            continue;
        }
        std::optional<RetryAdvice> failure;
        try {
            co_await apply(operation);
        } catch (const OstrelException& error) {
            failure = error.retryAdvice();
        } catch (...) {
            failure = RetryAdvice {};
        }
        if (!failure) {
            m_queue.complete(operation.id);
        } else if (!failure->transient) {
            m_queue.recordFailure(operation.id);
        }
        // A transient failure (no network, a time limit, a busy server)
        // spends no attempt: the server refused nothing, and a user who
        // works offline for a while must not see the changes given up.
    }
}

QCoro::Task<void> OpExecutor::apply(PendingOperation operation)
{
    const auto& target = operation.target;
    switch (operation.type) {
    case OperationType::markRead:
        co_await m_provider.markRead(target, true);
        break;
    case OperationType::markUnread:
        co_await m_provider.markRead(target, false);
        break;
    case OperationType::star:
        co_await m_provider.setStarred(target, true);
        break;
    case OperationType::unstar:
        co_await m_provider.setStarred(target, false);
        break;
    case OperationType::archive:
        co_await m_provider.move(target, folders::archive);
        break;
    case OperationType::move: {
        const auto mailbox = payloadText(operation, payload_keys::mailbox, folders::archive);
        if (mailbox == folders::inbox) {
            const auto from = payloadText(operation, payload_keys::from, folders::archive);
            const auto rfcMessageId = optionalPayloadText(operation, payload_keys::rfcMessageId);
            co_await m_provider.restoreToInbox(target, from, rfcMessageId);
        } else {
            co_await m_provider.move(target, mailbox);
        }
        break;
    }
    case OperationType::deleteMessage:
        co_await m_provider.deleteMessage(target);
        break;
    case OperationType::markSpam:
        co_await m_provider.markSpam(target);
        break;
    }
}

} // namespace ostrel
