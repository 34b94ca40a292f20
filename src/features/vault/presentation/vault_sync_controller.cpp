#include "features/vault/presentation/vault_sync_controller.h"

#include "core/async/rethrow_if_disposed.h"
#include "core/errors/error_text.h"
#include "core/storage/secret_keys.h"
#include "features/ai/domain/provider_credentials.h"
#include "features/vault/domain/vault_phrase_mismatch.h"

namespace ostrel {
namespace {

const QString kImapSmtp = QStringLiteral("imap_smtp");

} // namespace

VaultSyncController::VaultSyncController(std::shared_ptr<VaultService> service, std::shared_ptr<SecretVault> secrets,
                                         MessageStoreSource store)
    : m_service(std::move(service))
    , m_secrets(std::move(secrets))
    , m_store(std::move(store))
{
}

VaultSyncController::~VaultSyncController()
{
    m_scope.dispose();
}

QCoro::Task<void> VaultSyncController::load()
{
    bool enabled = false;
    try {
        enabled = co_await m_scope.within(m_service->isEnabled());
    } catch (...) {
        rethrowIfDisposed();
        co_return;
    }
    publish(m_state.value().with({.enabled = enabled, .error = m_state.value().error}));
}

QCoro::Task<std::optional<QString>> VaultSyncController::enable()
{
    publish(m_state.value().with({.busy = true}));
    std::optional<QString> phrase;
    std::exception_ptr failure;
    try {
        phrase = co_await m_scope.within(m_service->enable());
    } catch (...) {
        rethrowIfDisposed();
        failure = std::current_exception();
    }
    if (failure) {
        publish(m_state.value().with(
            {.busy = false, .error = QStringLiteral("Could not turn on sync: ") + errorText(failure)}));
        co_return std::nullopt;
    }
    publish(m_state.value().with({.enabled = true, .busy = false}));
    co_await backupAll();
    co_return phrase;
}

QCoro::Task<void> VaultSyncController::disable()
{
    publish(m_state.value().with({.busy = true}));
    std::exception_ptr failure;
    try {
        co_await m_scope.within(m_service->disable());
    } catch (...) {
        rethrowIfDisposed();
        failure = std::current_exception();
    }
    if (failure) {
        publish(m_state.value().with({.busy = false, .error = QStringLiteral("Could not turn off: ") + errorText(failure)}));
        co_return;
    }
    publish(m_state.value().with({.enabled = false, .busy = false}));
}

QCoro::Task<std::optional<int>> VaultSyncController::restore(QString phrase)
{
    publish(m_state.value().with({.busy = true}));
    std::optional<QString> error;
    int restored = 0;
    try {
        const auto secrets = co_await m_scope.within(m_service->restore(phrase));
        auto store = co_await m_scope.within(m_store());
        for (const auto& secret : secrets) {
            co_await m_scope.within(m_secrets->write(secret.key, secret.secret));
            if (secret.kind == QLatin1String("mail_oauth") || secret.kind == QLatin1String("imap_config")) {
                co_await m_scope.within(store->registerAccount(secret.account, secret.providerType));
            }
        }
        restored = int(secrets.size());
    } catch (const VaultPhraseMismatch& mismatch) {
        error = mismatch.text();
    } catch (...) {
        rethrowIfDisposed();
        error = QStringLiteral("Could not restore: ") + errorText(std::current_exception());
    }
    if (error) {
        publish(m_state.value().with({.busy = false, .error = error}));
        co_return std::nullopt;
    }
    publish(m_state.value().with({.enabled = true, .busy = false}));
    co_return restored;
}

QCoro::Task<void> VaultSyncController::backupAll()
{
    QStringList accounts;
    std::shared_ptr<MessageStore> store;
    try {
        store = co_await m_scope.within(m_store());
        accounts = co_await m_scope.within(store->accountIds());
    } catch (...) {
        rethrowIfDisposed();
        // Nothing to read the accounts from: the AI keys still go up.
    }
    for (const auto& account : std::as_const(accounts)) {
        std::optional<QString> type;
        try {
            type = co_await m_scope.within(store->providerTypeOf(account));
        } catch (...) {
            rethrowIfDisposed();
        }
        const QString providerType = type.value_or(QStringLiteral("gmail"));
        co_await backupAccount(account, providerType);
    }
    for (const auto& provider : ai_providers::all()) {
        co_await backupAiKey(provider);
    }
}

QCoro::Task<void> VaultSyncController::backupAccount(QString accountId, QString providerType)
{
    const bool imap = providerType == kImapSmtp;
    VaultSecret secret{
        .key = imap ? secret_keys::imapConfig(accountId) : secret_keys::mailOauth(accountId),
        .kind = imap ? vault_secret_kinds::imapConfig : vault_secret_kinds::mailOauth,
        .account = accountId,
        .providerType = providerType,
    };
    co_await pushStored(std::move(secret));
}

QCoro::Task<void> VaultSyncController::backupAiKey(QString providerId)
{
    VaultSecret secret{.key = QStringLiteral("ai_key_") + providerId, .kind = vault_secret_kinds::aiKey,
                       .account = providerId};
    co_await pushStored(std::move(secret));
}

QCoro::Task<void> VaultSyncController::forgetAiKey(QString providerId)
{
    const QString entryId = QStringLiteral("ai_key_") + providerId;
    try {
        co_await m_scope.within(m_service->forget(entryId));
    } catch (...) {
        rethrowIfDisposed();
        // The next change tries again.
    }
}

QCoro::Task<void> VaultSyncController::pushStored(VaultSecret secret)
{
    try {
        const auto value = co_await m_scope.within(m_secrets->read(secret.key));
        if (!value) {
            co_return;
        }
        secret.secret = *value;
        co_await m_scope.within(m_service->push(secret));
    } catch (...) {
        rethrowIfDisposed();
        // Backups ignore their failures: the next one tries again.
    }
}

} // namespace ostrel
