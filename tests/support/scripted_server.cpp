#include "support/scripted_server.h"

#include "core/errors/mail_server_exception.h"

namespace ostrel::testing {
namespace {

class ScriptedProvider final : public MailProvider {
public:
    ScriptedProvider(std::shared_ptr<ScriptedServer> server, QString accountId)
        : m_server(std::move(server))
        , m_mailbox(m_server->mailboxes.value(accountId))
    {
        if (!m_mailbox) {
            m_mailbox = m_server->mailboxes[accountId] = std::make_shared<FakeMailProvider>();
        }
    }

    QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) override
    {
        reach();
        if (m_server->holdSync) {
            co_await m_server->holdSync->wait();
        }
        co_return co_await m_mailbox->synchronize(std::move(cursor));
    }
    QCoro::Task<MailMessage> fetchMessage(QString remoteId) override
    {
        reach();
        co_return co_await m_mailbox->fetchMessage(std::move(remoteId));
    }
    QCoro::Task<QByteArray> downloadAttachment(QString messageRemoteId, QString attachmentId) override
    {
        reach();
        co_await m_mailbox->downloadAttachment(messageRemoteId, attachmentId);
        co_return m_server->attachmentBytes.value(messageRemoteId + QLatin1Char('/') + attachmentId);
    }
    QCoro::Task<void> setStarred(QString remoteId, bool starred) override
    {
        reach();
        co_await m_mailbox->setStarred(std::move(remoteId), starred);
    }
    QCoro::Task<void> markRead(QString remoteId, bool read) override
    {
        reach();
        co_await m_mailbox->markRead(std::move(remoteId), read);
    }
    QCoro::Task<void> move(QString remoteId, QString folder) override
    {
        reach();
        co_await m_mailbox->move(std::move(remoteId), std::move(folder));
    }
    QCoro::Task<void> deleteMessage(QString remoteId) override
    {
        reach();
        co_await m_mailbox->deleteMessage(std::move(remoteId));
    }
    QCoro::Task<void> markSpam(QString remoteId) override
    {
        reach();
        co_await m_mailbox->markSpam(std::move(remoteId));
    }
    QCoro::Task<void> restoreToInbox(QString remoteId, QString fromFolder, std::optional<QString> rfcMessageId) override
    {
        reach();
        co_await m_mailbox->restoreToInbox(std::move(remoteId), std::move(fromFolder), std::move(rfcMessageId));
    }
    QCoro::Task<void> send(DraftMessage draft) override
    {
        reach();
        if (m_server->holdSends) {
            co_await m_server->holdSends->wait();
        }
        if (m_server->sendFailure) {
            std::rethrow_exception(m_server->sendFailure);
        }
        m_server->sent.append(draft);
    }

private:
    void reach() const
    {
        if (m_server->offline) {
            throw NetworkException(QStringLiteral("Host unreachable"));
        }
    }

    std::shared_ptr<ScriptedServer> m_server;
    std::shared_ptr<FakeMailProvider> m_mailbox;
};

} // namespace

std::unique_ptr<MailProvider> ScriptedConnections::providerFor(const QString& accountId, const QString& providerType)
{
    m_server->providerTypesAsked.append(providerType);
    return std::make_unique<ScriptedProvider>(m_server, accountId);
}

QCoro::Task<ConnectedAccount> ScriptedConnections::connectImap(ImapConfig config)
{
    if (config.password == QStringLiteral("wrong")) {
        throw MailServerException(QStringLiteral("LOGIN failed: authentication failed"));
    }
    co_return ConnectedAccount{.email = config.email, .providerType = QStringLiteral("imap_smtp")};
}

} // namespace ostrel::testing
