#include "features/mail/data/store/draft_extras_codec.h"
#include "core/json/json_text.h"

#include "core/errors/database_exception.h"
#include "core/json/iso_date_time.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

Json textArray(const QStringList& values)
{
    auto array = Json::array();
    for (const auto& value : values) {
        array.push_back(value.toStdString());
    }
    return array;
}

Json textOrNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

std::optional<QString> textAt(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

QStringList textListAt(const Json& object, const char* key)
{
    QStringList values;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) {
        return values;
    }
    for (const auto& element : *found) {
        if (element.is_string()) {
            values.append(QString::fromStdString(element.get<std::string>()));
        }
    }
    return values;
}

} // namespace

QString encodeDraftExtras(const LocalDraft& draft)
{
    Json object = Json::object();
    object["to"] = textArray(draft.to);
    object["cc"] = textArray(draft.cc);
    object["bcc"] = textArray(draft.bcc);
    if (draft.sendAfter) {
        object["sendAfter"] = toIsoLocalTextWithOffset(*draft.sendAfter).toStdString();
    }
    object["status"] = draft.status.toStdString();
    object["kind"] = draftKindName(draft.kind).toStdString();
    object["threadRemoteId"] = textOrNull(draft.threadRemoteId);
    object["rfcInReplyTo"] = textOrNull(draft.rfcInReplyTo);
    object["rfcReferences"] = textArray(draft.rfcReferences);
    object["includeSignature"] = draft.includeSignature;
    object["attachmentPaths"] = textArray(draft.attachmentPaths);
    object["forwardOf"] = textOrNull(draft.forwardOf);
    if (draft.failure) {
        object["failure"] = draft.failure->toStdString();
    }
    return QString::fromStdString(object.dump());
}

LocalDraft decodeDraftExtras(LocalDraft draft, const QString& json)
{
    const auto object = parseJsonText(json.toStdString());
    if (!object.is_object()) {
        throw DatabaseException(0, QStringLiteral("The stored fields of draft %1 are not a JSON object.").arg(draft.id));
    }
    draft.to = textListAt(object, "to");
    draft.cc = textListAt(object, "cc");
    draft.bcc = textListAt(object, "bcc");
    const auto sendAfter = textAt(object, "sendAfter");
    draft.sendAfter = sendAfter ? parseIsoLocalText(*sendAfter) : std::nullopt;
    draft.status = textAt(object, "status").value_or(draft_statuses::draft);
    draft.kind = draftKindFromName(textAt(object, "kind").value_or(QString()));
    draft.threadRemoteId = textAt(object, "threadRemoteId");
    draft.rfcInReplyTo = textAt(object, "rfcInReplyTo");
    draft.rfcReferences = textListAt(object, "rfcReferences");
    const auto includeSignature = object.find("includeSignature");
    draft.includeSignature = includeSignature == object.end() || !includeSignature->is_boolean()
        || includeSignature->get<bool>();
    draft.attachmentPaths = textListAt(object, "attachmentPaths");
    draft.forwardOf = textAt(object, "forwardOf");
    draft.failure = textAt(object, "failure");
    return draft;
}

} // namespace ostrel
