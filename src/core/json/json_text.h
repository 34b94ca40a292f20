#pragma once

#include "core/json/json_depth.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace ostrel {

// Parses JSON text from the database or from a peer. Text that is not JSON,
// or that nests deeper than `maxDepth`, gives a discarded value: a damaged or
// tampered file must not crash the program, and working on deeply nested
// values recurses once per level.
nlohmann::ordered_json parseJsonText(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace ostrel
