#include "core/json/compact_json.h"

#include <nlohmann/json.hpp>

namespace ostrel {

QByteArray compactJson(const nlohmann::ordered_json& json)
{
    return QByteArray::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace ostrel
