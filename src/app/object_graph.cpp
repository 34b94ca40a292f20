#include "app/object_graph.h"

#include "core/notifications/desktop_notifications.h"
#include "core/notifications/windows_toast.h"
#include "features/accounts/data/oauth_client_ids.h"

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
        m_mailAccounts = std::make_shared<MailAccountsService>(*secretVault(), *clock(), http(), mailWorkers(),
                                                               m_settings.endpoints, m_settings.extraCaFile);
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

std::shared_ptr<MailController> ObjectGraph::mail()
{
    if (!m_mail) {
        MailController::Dependencies dependencies{
            .store = [this] { return messageStore(); },
            .connections = mailAccounts(),
            .notifications = notifications(),
            .attachmentsBase = m_settings.dataDirectory,
            .clock = clock(),
        };
        m_mail = std::make_shared<MailController>(std::move(dependencies));
    }
    return m_mail;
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
