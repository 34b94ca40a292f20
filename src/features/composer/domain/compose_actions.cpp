/*
 * Checks a writing action's name and instruction after trimming, so surrounding blanks count
 * neither as content nor towards the length.
 */
#include "features/composer/domain/compose_actions.h"

namespace ostrel {
namespace {

// The messages below spell these limits out as text, so both have to change together.
constexpr qsizetype kMaxNameLength = 40;
constexpr qsizetype kMaxInstructionLength = 500;

} // namespace

std::optional<QString> validateComposeActionName(const QString& name)
{
    const auto trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("Give the action a name.");
    }
    // The limit itself is allowed: 40 units pass, 41 do not.
    if (trimmed.size() > kMaxNameLength) {
        return QStringLiteral("Names are limited to 40 characters.");
    }
    return std::nullopt;
}

std::optional<QString> validateComposeInstruction(const QString& instruction)
{
    const auto trimmed = instruction.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("Describe what the action should do.");
    }
    if (trimmed.size() > kMaxInstructionLength) {
        return QStringLiteral("Instructions are limited to 500 characters.");
    }
    return std::nullopt;
}

} // namespace ostrel
