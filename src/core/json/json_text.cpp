#include "core/json/json_text.h"

namespace ostrel {

nlohmann::ordered_json parseJsonText(std::string_view text, int maxDepth)
{
    using Json = nlohmann::ordered_json;
    bool tooDeep = false;
    // The parser keeps its own stack; values deeper than the limit are never built.
    auto parsed = Json::parse(
        text,
        [&tooDeep, maxDepth](int depth, Json::parse_event_t, Json&) {
            if (depth > maxDepth) {
                tooDeep = true;
                return false;
            }
            return true;
        },
        false);
    return tooDeep ? Json(Json::value_t::discarded) : parsed;
}

} // namespace ostrel
