#include "features/ai/presentation/ai_settings_controller.h"

#include "core/errors/ostrel_exception.h"
#include "features/ai/domain/local_model_address.h"

namespace ostrel {
namespace {

const QString kMode = QStringLiteral("ai_mode");
const QString kProvider = QStringLiteral("ai_provider");
const QString kLocalUrl = QStringLiteral("ai_local_url");
const QString kLocalModel = QStringLiteral("ai_local_model");

QString keyEntry(const QString& providerId)
{
    return QStringLiteral("ai_key_") + providerId;
}

} // namespace

AiSettingsController::AiSettingsController(std::shared_ptr<SecretVault> secrets, std::shared_ptr<AiKeyBackup> backup)
    : m_secrets(std::move(secrets))
    , m_backup(std::move(backup))
    , m_reads([this] { return readStore(); })
{
}

AiSettingsController::~AiSettingsController()
{
    m_scope.dispose();
}

QCoro::Task<void> AiSettingsController::load()
{
    co_await m_scope.within(m_reads.run());
}

QCoro::Task<AiSettings> AiSettingsController::settingsForRequest()
{
    if (!m_loaded) {
        co_await load();
    }
    co_return m_state.value();
}

QCoro::Task<void> AiSettingsController::readStore()
{
    const auto storedProvider = co_await m_scope.within(m_secrets->read(kProvider));
    const QString provider = storedProvider.value_or(QStringLiteral("openrouter"));
    const auto mode = co_await m_scope.within(m_secrets->read(kMode));
    const auto key = co_await m_scope.within(m_secrets->read(keyEntry(provider)));
    const auto localUrl = co_await m_scope.within(m_secrets->read(kLocalUrl));
    const auto localModel = co_await m_scope.within(m_secrets->read(kLocalModel));

    AiSettings settings;
    settings.provider = provider;
    if (mode == aiModeText(AiProviderMode::personal) && key) {
        settings.mode = AiProviderMode::personal;
    } else if (mode == aiModeText(AiProviderMode::local) && localModel) {
        settings.mode = AiProviderMode::local;
    }
    if (key) {
        settings.maskedKey = maskApiKey(*key);
    }
    settings.localUrl = localUrl.value_or(AiSettings::kDefaultLocalUrl);
    settings.localModel = localModel;
    m_state.publish(settings);
    m_loaded = true;
}

QCoro::Task<bool> AiSettingsController::setMode(AiProviderMode mode)
{
    const auto& current = m_state.value();
    if ((mode == AiProviderMode::personal && !current.maskedKey)
        || (mode == AiProviderMode::local && !current.hasLocalEndpoint())) {
        co_return false;
    }
    co_await m_scope.within(m_secrets->write(kMode, aiModeText(mode)));
    m_state.publish(m_state.value().with({.mode = mode}));
    co_return true;
}

QCoro::Task<void> AiSettingsController::saveKey(QString providerId, QString key)
{
    co_await m_scope.within(m_secrets->write(keyEntry(providerId), key));
    co_await m_scope.within(m_secrets->write(kProvider, providerId));
    const QString masked = maskApiKey(key);
    m_state.publish(m_state.value().with({.provider = providerId, .maskedKey = masked}));
    if (m_backup) {
        m_scope.start(m_backup->backupAiKey(providerId));
    }
}

QCoro::Task<void> AiSettingsController::deleteKey()
{
    const QString provider = m_state.value().provider;
    co_await m_scope.within(m_secrets->remove(keyEntry(provider)));
    co_await m_scope.within(m_secrets->write(kMode, aiModeText(AiProviderMode::managed)));
    m_state.publish(m_state.value().with({.mode = AiProviderMode::managed, .maskedKey = std::optional<QString>()}));
    if (m_backup) {
        m_scope.start(m_backup->forgetAiKey(provider));
    }
}

QCoro::Task<void> AiSettingsController::setLocalEndpoint(QString model, QString endpoint)
{
    if (const auto problem = localModelAddressProblem(endpoint)) {
        throw OstrelException(*problem);
    }
    co_await m_scope.within(m_secrets->write(kLocalUrl, endpoint));
    co_await m_scope.within(m_secrets->write(kLocalModel, model));
    m_state.publish(m_state.value().with({.localUrl = endpoint, .localModel = model}));
}

QCoro::Task<std::optional<PersonalProvider>> AiSettingsController::personalProviderForRequest()
{
    if (m_state.value().mode != AiProviderMode::personal) {
        co_return std::nullopt;
    }
    const QString provider = m_state.value().provider;
    const auto key = co_await m_scope.within(m_secrets->read(keyEntry(provider)));
    if (!key) {
        co_return std::nullopt;
    }
    co_return PersonalProvider{.provider = provider, .apiKey = *key};
}

} // namespace ostrel
