#include "features/mail/data/store/sync_cursor_codec.h"

#include "core/errors/database_exception.h"
#include "core/json/json_text.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

struct ToJson {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(qint64 value) const { return value; }
    Json operator()(const QString& value) const { return value.toStdString(); }
};

CursorValue fromJson(const std::string& key, const Json& value)
{
    if (value.is_null()) {
        return std::monostate{};
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned() && value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max())) {
        return qint64(value.get<quint64>());
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    throw DatabaseException(0, QStringLiteral("The stored sync cursor value \"%1\" is neither null, an integer nor text.")
                                   .arg(QString::fromStdString(key)));
}

} // namespace

QString encodeSyncCursor(const SyncCursorData& cursor)
{
    Json object = Json::object();
    for (const auto& [key, value] : cursor.values()) {
        object[key.toStdString()] = std::visit(ToJson{}, value);
    }
    return QString::fromStdString(object.dump());
}

SyncCursorData decodeSyncCursor(const QString& json)
{
    const auto object = parseJsonText(json.toStdString());
    if (!object.is_object()) {
        throw DatabaseException(0, QStringLiteral("The stored sync cursor is not a JSON object."));
    }
    SyncCursorData::Entries entries;
    for (const auto& [key, value] : object.items()) {
        entries.emplace_back(QString::fromStdString(key), fromJson(key, value));
    }
    return SyncCursorData(std::move(entries));
}

} // namespace ostrel
