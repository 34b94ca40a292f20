#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// The message to show for an unusable action name or instruction, or nothing
// when it may be saved. Lengths count UTF-16 code units of the trimmed text.
std::optional<QString> validateComposeActionName(const QString& name);
std::optional<QString> validateComposeInstruction(const QString& instruction);

} // namespace ostrel
