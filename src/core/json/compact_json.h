#pragma once

#include <QByteArray>

#include <nlohmann/json_fwd.hpp>

namespace ostrel {

// A request body as compact JSON text, keys in the order they were written.
// Text that is not valid UTF-8 is replaced rather than raised on.
QByteArray compactJson(const nlohmann::ordered_json& json);

} // namespace ostrel
