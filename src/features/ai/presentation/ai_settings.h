#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// Where the compose window's AI help runs.
enum class AiProviderMode { managed, personal, local };

// The stored text of a mode ("managed", "personal", "local") and back;
// nothing for any other text.
QString aiModeText(AiProviderMode mode);
std::optional<AiProviderMode> aiModeFromText(const QString& text);

// The user's AI choices as the Intelligence card and the compose window
// read them. The key itself never appears here, only its mask.
struct AiSettings {
    static inline const QString kDefaultLocalUrl = QStringLiteral("http://127.0.0.1:11434");

    AiProviderMode mode = AiProviderMode::managed;
    QString provider = QStringLiteral("openrouter");
    std::optional<QString> maskedKey;
    QString localUrl = kDefaultLocalUrl;
    std::optional<QString> localModel;

    bool hasLocalEndpoint() const { return localModel && !localModel->isEmpty(); }

    // The fields a copy changes; the others are carried over. A field that
    // may be absent is changed by an inner value, absent or not.
    struct Changes {
        std::optional<AiProviderMode> mode;
        std::optional<QString> provider;
        std::optional<std::optional<QString>> maskedKey;
        std::optional<QString> localUrl;
        std::optional<std::optional<QString>> localModel;
    };
    AiSettings with(Changes changes) const;

    bool operator==(const AiSettings&) const = default;
};

} // namespace ostrel
