#include "features/mail/data/store/account_settings_codec.h"
#include "core/json/json_text.h"

#include "core/errors/database_exception.h"
#include "core/json/iso_date_time.h"

#include <nlohmann/json.hpp>

namespace ostrel::account_settings {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSignature = "signatureHtml";
constexpr const char* kSnoozes = "_snoozes";

Json parse(const QString& settingsJson)
{
    auto object = parseJsonText(settingsJson.toStdString());
    if (!object.is_object()) {
        throw DatabaseException(0, QStringLiteral("The stored account settings are not a JSON object."));
    }
    return object;
}

QString text(const Json& object)
{
    return QString::fromStdString(object.dump());
}

} // namespace

std::optional<QString> signature(const QString& settingsJson)
{
    const auto object = parse(settingsJson);
    const auto found = object.find(kSignature);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

QString withSignature(const QString& settingsJson, const std::optional<QString>& signature)
{
    auto object = parse(settingsJson);
    if (signature && !signature->trimmed().isEmpty()) {
        object[kSignature] = signature->toStdString();
    } else {
        object.erase(kSignature);
    }
    return text(object);
}

QString withSnooze(const QString& settingsJson, const QString& remoteId, const QDateTime& until)
{
    auto object = parse(settingsJson);
    auto& snoozes = object[kSnoozes];
    if (!snoozes.is_object()) {
        snoozes = Json::object();
    }
    snoozes[remoteId.toStdString()] = toIsoLocalTextWithOffset(until).toStdString();
    return text(object);
}

std::optional<QString> withoutSnooze(const QString& settingsJson, const QString& remoteId)
{
    auto object = parse(settingsJson);
    const auto snoozes = object.find(kSnoozes);
    if (snoozes == object.end() || !snoozes->is_object()) {
        return std::nullopt;
    }
    snoozes->erase(remoteId.toStdString());
    return text(object);
}

std::optional<QString> withSnoozesRenamed(const QString& settingsJson, const QHash<QString, QString>& newIds)
{
    auto object = parse(settingsJson);
    const auto snoozes = object.find(kSnoozes);
    if (snoozes == object.end() || !snoozes->is_object()) {
        return std::nullopt;
    }
    Json renamed = Json::object();
    bool moved = false;
    for (const auto& [remoteId, value] : snoozes->items()) {
        const auto newId = newIds.value(QString::fromStdString(remoteId));
        moved = moved || !newId.isEmpty();
        renamed[newId.isEmpty() ? remoteId : newId.toStdString()] = value;
    }
    if (!moved) {
        return std::nullopt;
    }
    *snoozes = std::move(renamed);
    return text(object);
}

QStringList dueSnoozes(const QString& settingsJson, const QDateTime& now)
{
    QStringList due;
    const auto object = parse(settingsJson);
    const auto snoozes = object.find(kSnoozes);
    if (snoozes == object.end() || !snoozes->is_object()) {
        return due;
    }
    for (const auto& [remoteId, value] : snoozes->items()) {
        if (!value.is_string()) {
            continue;
        }
        const auto wakeAt = parseIsoLocalText(QString::fromStdString(value.get<std::string>()));
        if (wakeAt && *wakeAt <= now) {
            due.append(QString::fromStdString(remoteId));
        }
    }
    return due;
}

} // namespace ostrel::account_settings
