#include "core/storage/in_memory_secret_vault.h"
#include "features/ai/presentation/ai_settings_controller.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

class RecordingKeyBackup final : public AiKeyBackup {
public:
    QCoro::Task<void> backupAiKey(QString providerId) override
    {
        calls.append("backup " + providerId);
        co_return;
    }
    QCoro::Task<void> forgetAiKey(QString providerId) override
    {
        calls.append("forget " + providerId);
        co_return;
    }
    QStringList calls;
};

class AiSettingsTest : public ::testing::Test {
protected:
    std::shared_ptr<InMemorySecretVault> secrets = std::make_shared<InMemorySecretVault>();
    std::shared_ptr<RecordingKeyBackup> backup = std::make_shared<RecordingKeyBackup>();
    AiSettingsController controller{secrets, backup};

    void store(const QString& key, const QString& value) { await(secrets->write(key, value)); }
    std::optional<QString> stored(const QString& key) { return await(secrets->read(key)); }
    const AiSettings& state() const { return controller.state().value(); }
};

TEST_F(AiSettingsTest, LoadsDefaultsFromAnEmptyStore)
{
    await(controller.load());

    EXPECT_EQ(state(), AiSettings{});
    EXPECT_EQ(state().localUrl, "http://127.0.0.1:11434");
}

TEST_F(AiSettingsTest, AStoredModeWhoseRequirementIsMissingLoadsAsManaged)
{
    store("ai_mode", "personal");
    await(controller.load());
    EXPECT_EQ(state().mode, AiProviderMode::managed);

    store("ai_mode", "local");
    store("ai_local_url", "http://gpu-box:11434");
    await(controller.load());
    EXPECT_EQ(state().mode, AiProviderMode::managed);
    EXPECT_EQ(state().localUrl, "http://gpu-box:11434");
    EXPECT_EQ(stored("ai_mode"), QStringLiteral("local"));

    store("ai_local_model", "llama3.2");
    await(controller.load());
    EXPECT_EQ(state().mode, AiProviderMode::local);
}

TEST_F(AiSettingsTest, LoadsThePersonalModeWithTheMaskOfTheProvidersKey)
{
    store("ai_mode", "personal");
    store("ai_provider", "openai");
    store("ai_key_openai", "sk-0123456789abcdefghij");

    await(controller.load());

    EXPECT_EQ(state().mode, AiProviderMode::personal);
    EXPECT_EQ(state().provider, "openai");
    EXPECT_EQ(state().maskedKey, QStringLiteral("sk-") + QString(12, QChar(0x2022)) + "ghij");
    EXPECT_EQ(await(controller.personalProviderForRequest()),
              (PersonalProvider{.provider = "openai", .apiKey = "sk-0123456789abcdefghij"}));
}

TEST_F(AiSettingsTest, RefusesModesWhoseKeyOrModelIsMissing)
{
    EXPECT_FALSE(await(controller.setMode(AiProviderMode::personal)));
    EXPECT_FALSE(await(controller.setMode(AiProviderMode::local)));
    EXPECT_EQ(state().mode, AiProviderMode::managed);
    EXPECT_FALSE(stored("ai_mode"));

    await(controller.setLocalEndpoint("llama3.2", "http://127.0.0.1:11434"));
    EXPECT_TRUE(await(controller.setMode(AiProviderMode::local)));
    EXPECT_EQ(state().mode, AiProviderMode::local);
    EXPECT_EQ(stored("ai_mode"), QStringLiteral("local"));
    EXPECT_EQ(stored("ai_local_model"), QStringLiteral("llama3.2"));
    EXPECT_FALSE(await(controller.personalProviderForRequest()));
}

TEST_F(AiSettingsTest, SavingKeysKeepsEachProvidersOwnAndBacksThemUp)
{
    await(controller.saveKey("anthropic", "sk-ant-aaaaaaaaaaaa"));
    await(controller.saveKey("openai", "sk-bbbbbbbbbbbbbbbb"));

    EXPECT_EQ(stored("ai_key_anthropic"), QStringLiteral("sk-ant-aaaaaaaaaaaa"));
    EXPECT_EQ(stored("ai_key_openai"), QStringLiteral("sk-bbbbbbbbbbbbbbbb"));
    EXPECT_EQ(stored("ai_provider"), QStringLiteral("openai"));
    EXPECT_EQ(state().provider, "openai");
    EXPECT_EQ(state().mode, AiProviderMode::managed);
    EXPECT_EQ(backup->calls, (QStringList{"backup anthropic", "backup openai"}));
}

TEST_F(AiSettingsTest, RemovingTheKeyInPersonalModeFallsBackToManagedAndForgetsIt)
{
    await(controller.saveKey("gemini", "AIzaSyExampleKey1234"));
    ASSERT_TRUE(await(controller.setMode(AiProviderMode::personal)));

    await(controller.deleteKey());

    EXPECT_EQ(state().mode, AiProviderMode::managed);
    EXPECT_FALSE(state().maskedKey);
    EXPECT_FALSE(stored("ai_key_gemini"));
    EXPECT_EQ(stored("ai_mode"), QStringLiteral("managed"));
    EXPECT_EQ(backup->calls, (QStringList{"backup gemini", "forget gemini"}));
}

} // namespace
} // namespace ostrel
