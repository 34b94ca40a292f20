#include "features/mail/presentation/engine/mail_queries.h"

#include "core/async/rethrow_if_disposed.h"
#include "features/mail/domain/message_order.h"
#include "features/mail/presentation/engine/account_provider.h"

#include <algorithm>

namespace ostrel {

MailQueries::MailQueries(MessageStoreSource store, std::shared_ptr<MailConnections> connections)
    : m_store(std::move(store))
    , m_connections(std::move(connections))
{
}

MailQueries::~MailQueries()
{
    m_scope.dispose();
}

QCoro::Task<std::shared_ptr<MessageStore>> MailQueries::store()
{
    return m_scope.within(m_store());
}

QCoro::Task<QList<StoredMessage>> MailQueries::acrossAccounts(AccountQuery query)
{
    auto store = co_await this->store();
    const auto accounts = co_await m_scope.within(store->accountIds());
    QList<StoredMessage> result;
    for (const auto& account : accounts) {
        result.append(co_await m_scope.within(query(*store, account)));
    }
    sortNewestFirst(result);
    co_return result;
}

QCoro::Task<QList<StoredMessage>> MailQueries::folderFor(QString folder)
{
    AccountQuery query = [folder](MessageStore& store, const QString& account) {
        return store.messagesIn(account, folder);
    };
    co_return co_await acrossAccounts(std::move(query));
}

QCoro::Task<QList<StoredMessage>> MailQueries::starredFor()
{
    AccountQuery query = [](MessageStore& store, const QString& account) { return store.starredMessages(account); };
    co_return co_await acrossAccounts(std::move(query));
}

QCoro::Task<QList<StoredMessage>> MailQueries::search(QString query)
{
    AccountQuery matching = [query](MessageStore& store, const QString& account) {
        return store.searchMessages(account, query);
    };
    co_return co_await acrossAccounts(std::move(matching));
}

QCoro::Task<QList<LocalDraft>> MailQueries::allDrafts()
{
    auto store = co_await this->store();
    const auto accounts = co_await m_scope.within(store->accountIds());
    QList<LocalDraft> result;
    for (const auto& account : accounts) {
        result.append(co_await m_scope.within(store->draftsFor(account)));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const LocalDraft& a, const LocalDraft& b) { return a.updatedAt > b.updatedAt; });
    co_return result;
}

QCoro::Task<QList<StoredMessage>> MailQueries::threadFor(StoredMessage message)
{
    if (!message.threadId) {
        co_return QList<StoredMessage>{message};
    }
    auto store = co_await this->store();
    auto thread = co_await m_scope.within(store->messagesInThread(message.accountId, *message.threadId));
    if (thread.isEmpty()) {
        thread.append(message);
    }
    co_return thread;
}

QCoro::Task<QList<MailAttachment>> MailQueries::attachmentsFor(StoredMessage message)
{
    auto store = co_await this->store();
    co_return co_await m_scope.within(store->attachmentsFor(message.accountId, message.remoteId));
}

QCoro::Task<std::optional<MailMessage>> MailQueries::fetchOriginal(StoredMessage message)
{
    std::optional<MailMessage> original;
    try {
        auto store = co_await this->store();
        auto provider = co_await m_scope.within(providerForAccount(store, m_connections, message.accountId));
        original = co_await m_scope.within(provider->fetchMessage(message.remoteId));
    } catch (...) {
        rethrowIfDisposed();
        // The reply is built from the header alone.
    }
    co_return original;
}

QCoro::Task<std::optional<QString>> MailQueries::signatureOf(QString accountId)
{
    auto store = co_await this->store();
    co_return co_await m_scope.within(store->signatureOf(std::move(accountId)));
}

QCoro::Task<std::optional<QString>> MailQueries::providerTypeOf(QString accountId)
{
    auto store = co_await this->store();
    co_return co_await m_scope.within(store->providerTypeOf(std::move(accountId)));
}

} // namespace ostrel
