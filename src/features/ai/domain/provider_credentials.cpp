#include "features/ai/domain/provider_credentials.h"

namespace ostrel {

namespace ai_providers {

QString displayName(const QString& id)
{
    if (id == openrouter) {
        return QStringLiteral("OpenRouter");
    }
    if (id == openai) {
        return QStringLiteral("OpenAI");
    }
    if (id == anthropic) {
        return QStringLiteral("Anthropic");
    }
    if (id == gemini) {
        return QStringLiteral("Google Gemini");
    }
    return id;
}

} // namespace ai_providers

QString maskApiKey(const QString& key)
{
    constexpr qsizetype kShortKey = 8;
    constexpr qsizetype kBullets = 12;
    constexpr qsizetype kVisibleEnd = 4;
    constexpr qsizetype kLastPrefixDash = 5;
    const QChar bullet(0x2022);
    if (key.size() <= kShortKey) {
        return QString(kShortKey, bullet);
    }
    const qsizetype dash = key.indexOf(QLatin1Char('-'));
    const QString prefix = dash >= 1 && dash <= kLastPrefixDash ? key.left(dash + 1) : QString();
    return prefix + QString(kBullets, bullet) + key.right(kVisibleEnd);
}

} // namespace ostrel
