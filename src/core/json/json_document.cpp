#include "core/json/json_document.h"

#include "core/json/json_depth.h"

namespace ostrel {

QJsonDocument parseJsonDocument(const QByteArray& json, QJsonParseError* error)
{
    if (nestsDeeperThan(json)) {
        if (error != nullptr) {
            *error = QJsonParseError{.offset = 0, .error = QJsonParseError::DeepNesting};
        }
        return {};
    }
    return QJsonDocument::fromJson(json, error);
}

} // namespace ostrel
