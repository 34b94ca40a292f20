#pragma once

#include "app/message_store_opener.h"
#include "app/object_graph_settings.h"
#include "core/async/clock.h"
#include "core/async/observable_value.h"
#include "core/async/single_flight.h"
#include "core/async/task_scope.h"
#include "core/async/worker_pool.h"
#include "core/net/http_client.h"
#include "core/notifications/notifications.h"
#include "core/storage/scratch_folder.h"
#include "core/storage/secure_store.h"
#include "core/theme/theme_mode.h"
#include "features/accounts/data/mail_accounts.h"
#include "features/ai/data/intelligence_api.h"
#include "features/ai/data/ollama_local_provider.h"
#include "features/ai/presentation/ai_settings_controller.h"
#include "features/mail/domain/stored_message.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "features/mail/presentation/engine/mail_queries.h"
#include "features/platform/data/platform_api.h"
#include "features/platform/presentation/session_controller.h"
#include "features/vault/domain/vault_service.h"
#include "features/vault/presentation/vault_sync_controller.h"

#include <memory>
#include <optional>

namespace ostrel {

// The shared long-lived objects of the run. Each entry is made on first use
// and then shared by everyone who asks; nothing is made at construction.
class ObjectGraph {
public:
    explicit ObjectGraph(ObjectGraphSettings settings = ObjectGraphSettings::standard());
    ~ObjectGraph();

    ObjectGraph(const ObjectGraph&) = delete;
    ObjectGraph& operator=(const ObjectGraph&) = delete;

    const ObjectGraphSettings& settings() const { return m_settings; }

    std::shared_ptr<SecureStore> secureStore();
    std::shared_ptr<SecretVault> secretVault();
    std::shared_ptr<MailAccountsService> mailAccounts();
    std::shared_ptr<Notifications> notifications();
    std::shared_ptr<const Clock> clock();
    // The UI thread's HTTP client, shared by every request made there.
    std::shared_ptr<HttpClient> http();
    // The threads for blocking IMAP and SMTP calls.
    std::shared_ptr<WorkerPool> mailWorkers();

    // The encrypted store over "mail.db", or an in-memory one for the run
    // when it cannot be opened; callers that come while it is being opened
    // share that opening.
    QCoro::Task<std::shared_ptr<MessageStore>> messageStore();
    // Why mail is kept in memory only this run; empty while it is kept on disk.
    const ObservableValue<QString>& storageNotice() const { return m_storageNotice; }

    // The platform service's one client, holding the signed-in user's token.
    std::shared_ptr<PlatformApi> platformApi();
    // The platform sign-in; call start() when first watching it.
    std::shared_ptr<SessionController> session();
    std::shared_ptr<IntelligenceApi> intelligenceApi();
    std::shared_ptr<AiSettingsController> aiSettings();
    // A model server at `endpoint`, made anew for each request or test.
    std::shared_ptr<OllamaLocalProvider> localModel(const QString& endpoint);
    std::shared_ptr<VaultService> vaultService();
    std::shared_ptr<VaultSyncController> vaultSync();

    // The mail engine of the run, over the message store and the accounts.
    std::shared_ptr<MailController> mail();
    // Stops the mail engine; the next mail() makes a fresh one (after the
    // accounts were replaced, as a vault restore does).
    void discardMail();
    // What the screens read of the mail, over the same store and accounts.
    std::shared_ptr<MailQueries> mailQueries();

    // Which OAuth providers this build has client identifiers for.
    static bool gmailAvailable();
    static bool microsoftAvailable();

    ObservableValue<ThemeMode>& themeMode() { return m_themeMode; }
    const std::shared_ptr<ObservableValue<std::optional<StoredMessage>>>& selectedMessage() { return m_selectedMessage; }
    const std::shared_ptr<ObservableValue<QString>>& searchQuery() { return m_searchQuery; }

private:
    ObjectGraphSettings m_settings;
    std::shared_ptr<SecureStore> m_secureStore;
    std::shared_ptr<MailAccountsService> m_mailAccounts;
    std::shared_ptr<Notifications> m_notifications;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<WorkerPool> m_mailWorkers;
    SingleFlight<OpenedMessageStore> m_openedStore;
    ObservableValue<QString> m_storageNotice;
    ObservableValue<ThemeMode> m_themeMode{ThemeMode::system};
    std::shared_ptr<ObservableValue<std::optional<StoredMessage>>> m_selectedMessage =
        std::make_shared<ObservableValue<std::optional<StoredMessage>>>();
    std::shared_ptr<ObservableValue<QString>> m_searchQuery = std::make_shared<ObservableValue<QString>>();
    std::shared_ptr<PlatformApi> m_platformApi;
    std::shared_ptr<SessionController> m_session;
    std::shared_ptr<IntelligenceApi> m_intelligenceApi;
    std::shared_ptr<AiSettingsController> m_aiSettings;
    std::shared_ptr<VaultService> m_vaultService;
    std::shared_ptr<VaultSyncController> m_vaultSync;
    std::shared_ptr<MailController> m_mail;
    std::shared_ptr<MailQueries> m_mailQueries;
    ScratchFolder m_openedAttachments;
    TaskScope m_scope;
};

} // namespace ostrel
