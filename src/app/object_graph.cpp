#include "app/object_graph.h"

#include "core/notifications/desktop_notifications.h"
#include "core/notifications/windows_toast.h"
#include "features/accounts/data/oauth_client_ids.h"
#include "features/platform/presentation/platform_sender_rules.h"
#include "features/vault/data/platform_vault_api.h"

#include <QDir>
#include <QStandardPaths>

namespace ostrel {

ObjectGraphSettings ObjectGraphSettings::standard()
{
    ObjectGraphSettings settings;
    settings.dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return settings;
}

namespace {

std::shared_ptr<Notifications> platformNotifications()
{
#ifdef Q_OS_WIN
    return std::make_shared<WindowsToastNotifications>();
#else
    return std::make_shared<DesktopNotifications>();
#endif
}

} // namespace

ObjectGraph::ObjectGraph(ObjectGraphSettings settings)
    : m_settings(std::move(settings))
    , m_openedStore([this] {
        return openMessageStore(secureStore(), QDir(m_settings.dataDirectory).filePath(QStringLiteral("mail.db")));
    })
    , m_openedAttachments(QDir(m_settings.dataDirectory).filePath(QStringLiteral("opened")))
{
}

ObjectGraph::~ObjectGraph()
{
    if (m_mail) {
        m_mail->dispose();
    }
    m_scope.dispose();
}

std::shared_ptr<SecureStore> ObjectGraph::secureStore()
{
    if (!m_secureStore) {
        m_secureStore = std::make_shared<SecureStore>(m_settings.secureStoreService);
    }
    return m_secureStore;
}

std::shared_ptr<SecretVault> ObjectGraph::secretVault()
{
    return secureStore();
}

std::shared_ptr<const Clock> ObjectGraph::clock()
{
    if (!m_clock) {
        m_clock = std::make_shared<SystemClock>();
    }
    return m_clock;
}

std::shared_ptr<HttpClient> ObjectGraph::http()
{
    if (!m_http) {
        m_http = std::make_shared<HttpClient>();
    }
    return m_http;
}

std::shared_ptr<WorkerPool> ObjectGraph::mailWorkers()
{
    if (!m_mailWorkers) {
        m_mailWorkers = std::make_shared<WorkerPool>();
    }
    return m_mailWorkers;
}

std::shared_ptr<MailAccountsService> ObjectGraph::mailAccounts()
{
    if (!m_mailAccounts) {
        MailAccountsService::Dependencies dependencies{
            .vault = secretVault(),
            .clock = clock(),
            .http = http(),
            .workers = mailWorkers(),
            .endpoints = m_settings.endpoints,
            .extraCaFile = m_settings.extraCaFile,
            // A refresh token the provider replaces is backed up again.
            .backup = vaultSync(),
        };
        m_mailAccounts = std::make_shared<MailAccountsService>(std::move(dependencies));
    }
    return m_mailAccounts;
}

std::shared_ptr<Notifications> ObjectGraph::notifications()
{
    if (!m_notifications) {
        m_notifications = platformNotifications();
    }
    return m_notifications;
}

QCoro::Task<std::shared_ptr<MessageStore>> ObjectGraph::messageStore()
{
    auto opening = m_openedStore.get();
    auto opened = co_await m_scope.within(std::move(opening));
    if (!opened.memoryOnlyReason.isEmpty() && m_storageNotice.value().isEmpty()) {
        m_storageNotice.publish(opened.memoryOnlyReason);
    }
    co_return opened.store;
}

std::shared_ptr<PlatformApi> ObjectGraph::platformApi()
{
    if (!m_platformApi) {
        m_platformApi = std::make_shared<PlatformApi>(http(), m_settings.platformUrl);
    }
    return m_platformApi;
}

std::shared_ptr<SessionController> ObjectGraph::session()
{
    if (!m_session) {
        m_session = std::make_shared<SessionController>(platformApi(), secretVault(), clock());
    }
    return m_session;
}

std::shared_ptr<IntelligenceApi> ObjectGraph::intelligenceApi()
{
    if (!m_intelligenceApi) {
        m_intelligenceApi = std::make_shared<IntelligenceApi>(http(), m_settings.intelligenceUrl);
    }
    return m_intelligenceApi;
}

std::shared_ptr<AiSettingsController> ObjectGraph::aiSettings()
{
    if (!m_aiSettings) {
        m_aiSettings = std::make_shared<AiSettingsController>(secretVault(), vaultSync());
        // The compose window may ask before the settings screen is ever shown.
        m_scope.start(m_aiSettings->load());
    }
    return m_aiSettings;
}

std::shared_ptr<OllamaLocalProvider> ObjectGraph::localModel(const QString& endpoint)
{
    return std::make_shared<OllamaLocalProvider>(http(), endpoint);
}

std::shared_ptr<VaultService> ObjectGraph::vaultService()
{
    if (!m_vaultService) {
        m_vaultService = std::make_shared<VaultService>(std::make_shared<PlatformVaultApi>(platformApi()), secretVault());
    }
    return m_vaultService;
}

std::shared_ptr<VaultSyncController> ObjectGraph::vaultSync()
{
    if (!m_vaultSync) {
        m_vaultSync = std::make_shared<VaultSyncController>(vaultService(), secretVault(),
                                                            [this] { return messageStore(); });
    }
    return m_vaultSync;
}

std::shared_ptr<MailController> ObjectGraph::mail()
{
    if (!m_mail) {
        MailController::Dependencies dependencies{
            .store = [this] { return messageStore(); },
            .connections = mailAccounts(),
            .notifications = notifications(),
            .attachmentsBase = m_openedAttachments.path(),
            .clock = clock(),
            .rulePublisher = std::make_shared<PlatformSenderRules>(platformApi(), session()),
            .accountBackup = vaultSync(),
        };
        m_mail = std::make_shared<MailController>(std::move(dependencies));
    }
    return m_mail;
}

std::shared_ptr<MailQueries> ObjectGraph::mailQueries()
{
    if (!m_mailQueries) {
        m_mailQueries = std::make_shared<MailQueries>([this] { return messageStore(); }, mailAccounts());
    }
    return m_mailQueries;
}

void ObjectGraph::discardMail()
{
    if (m_mail) {
        m_mail->dispose();
        m_mail.reset();
    }
}

bool ObjectGraph::gmailAvailable()
{
    return *oauth_client_ids::google != '\0';
}

bool ObjectGraph::microsoftAvailable()
{
    return *oauth_client_ids::microsoft != '\0';
}

} // namespace ostrel
