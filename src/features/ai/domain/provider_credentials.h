#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// The outside AI services a user may bring an own key for, in the order the
// key dialog lists them.
namespace ai_providers {
inline const QString openrouter = QStringLiteral("openrouter");
inline const QString openai = QStringLiteral("openai");
inline const QString anthropic = QStringLiteral("anthropic");
inline const QString gemini = QStringLiteral("gemini");

inline QStringList all()
{
    return {openrouter, openai, anthropic, gemini};
}
// "OpenRouter", "OpenAI", "Anthropic", "Google Gemini"; the id itself for
// any other.
QString displayName(const QString& id);
} // namespace ai_providers

// The user's own AI provider and key, as a hosted request names them.
struct PersonalProvider {
    QString provider;
    QString apiKey;

    bool operator==(const PersonalProvider&) const = default;
};

// What a stored key looks like on screen: at most 8 characters become 8
// bullets; a longer key keeps its prefix up to a dash at position 1 to 5
// (the dash included), then 12 bullets and its last 4 characters.
QString maskApiKey(const QString& key);

} // namespace ostrel
