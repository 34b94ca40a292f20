#include "features/ai/presentation/ai_settings.h"

namespace ostrel {

QString aiModeText(AiProviderMode mode)
{
    switch (mode) {
    case AiProviderMode::managed:
        return QStringLiteral("managed");
    case AiProviderMode::personal:
        return QStringLiteral("personal");
    case AiProviderMode::local:
        return QStringLiteral("local");
    }
    return QStringLiteral("managed");
}

std::optional<AiProviderMode> aiModeFromText(const QString& text)
{
    for (const auto mode : {AiProviderMode::managed, AiProviderMode::personal, AiProviderMode::local}) {
        if (aiModeText(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
}

AiSettings AiSettings::with(Changes changes) const
{
    AiSettings next = *this;
    next.mode = changes.mode.value_or(mode);
    next.provider = std::move(changes.provider).value_or(provider);
    next.maskedKey = std::move(changes.maskedKey).value_or(maskedKey);
    next.localUrl = std::move(changes.localUrl).value_or(localUrl);
    next.localModel = std::move(changes.localModel).value_or(localModel);
    return next;
}

} // namespace ostrel
