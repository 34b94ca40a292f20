#include "features/platform/domain/compose_action_spec.h"

#include "core/errors/json_format_exception.h"
#include "core/json/json_text.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

QString requiredText(const Json& object, const char* key)
{
    const auto member = object.find(key);
    if (member == object.end()) {
        throw JsonFormatException(QStringLiteral("compose action has no \"%1\"").arg(QLatin1String(key)));
    }
    if (!member->is_string()) {
        throw JsonFormatException(QStringLiteral("compose action \"%1\" is not text").arg(QLatin1String(key)));
    }
    return QString::fromStdString(member->get<std::string>());
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto member = object.find(key);
    if (member == object.end() || member->is_null()) {
        return std::nullopt;
    }
    if (!member->is_string()) {
        throw JsonFormatException(
            QStringLiteral("compose action \"%1\" is neither text nor null").arg(QLatin1String(key)));
    }
    return QString::fromStdString(member->get<std::string>());
}

} // namespace

ComposeActionSpec ComposeActionSpec::fromJson(QByteArrayView json)
{
    const auto object = parseJsonText(std::string_view(json.data(), static_cast<std::size_t>(json.size())));
    if (object.is_discarded()) {
        throw JsonFormatException(QStringLiteral("compose action is not valid JSON"));
    }
    if (!object.is_object()) {
        throw JsonFormatException(QStringLiteral("compose action is not a JSON object"));
    }
    return ComposeActionSpec {.id = optionalText(object, "id"),
        .name = requiredText(object, "name"),
        .instruction = requiredText(object, "instruction")};
}

const QList<ComposeActionSpec>& builtInComposeActions()
{
    static const QList<ComposeActionSpec> actions = {
        {std::nullopt, QStringLiteral("Summarize"),
            QStringLiteral(
                "Summarize this draft in a few short sentences the recipient can scan quickly, keeping every "
                "commitment and date.")},
        {std::nullopt, QStringLiteral("Add a TL;DR"),
            QStringLiteral(
                "Add a one-or-two-sentence TL;DR at the very top, then keep the rest of the draft unchanged.")},
        {std::nullopt, QStringLiteral("Make it shorter"),
            QStringLiteral("Tighten this draft: remove filler and repetition while keeping every fact, commitment, and "
                           "question intact.")},
        {std::nullopt, QStringLiteral("Warmer tone"),
            QStringLiteral("Keep the meaning and structure but make the tone warmer and more personal.")},
    };
    return actions;
}

} // namespace ostrel
