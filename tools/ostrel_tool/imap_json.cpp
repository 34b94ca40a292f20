#include "imap_json.h"

#include "core/json/iso_date_time.h"
#include "core/json/json_text.h"
#include "features/mail/data/store/sync_cursor_codec.h"

#include <nlohmann/json.hpp>

namespace ostrel::tool {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(utf8(*text)) : Json(nullptr);
}

Json textList(const QStringList& texts)
{
    auto list = Json::array();
    for (const auto& text : texts) {
        list.push_back(utf8(text));
    }
    return list;
}

QString line(const Json& json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

QString messageLine(const MailMessage& message)
{
    auto attachments = Json::array();
    for (const auto& attachment : message.attachments) {
        attachments.push_back(Json{{"id", utf8(attachment.id)},
                                   {"filename", utf8(attachment.filename)},
                                   {"mimeType", optionalText(attachment.mimeType)},
                                   {"sizeBytes", attachment.sizeBytes}});
    }
    return line(Json{{"remoteId", utf8(message.remoteId)},
                     {"fromAddress", utf8(message.fromAddress)},
                     {"fromDisplay", optionalText(message.fromDisplay)},
                     {"subject", optionalText(message.subject)},
                     {"sentAt", message.sentAt ? Json(utf8(toIsoLocalText(*message.sentAt))) : Json(nullptr)},
                     {"to", textList(message.to)},
                     {"cc", textList(message.cc)},
                     {"rfcMessageId", optionalText(message.rfcMessageId)},
                     {"references", textList(message.references)},
                     {"plainTextLength", message.plainText ? Json(message.plainText->size()) : Json(nullptr)},
                     {"htmlLength", message.html ? Json(message.html->size()) : Json(nullptr)},
                     {"attachments", attachments}});
}

QString syncResultLine(const SyncResult& result)
{
    // The cursor as the store keeps it, so that it can be passed back with --cursor.
    return line(Json{{"cursor", parseJsonText(utf8(encodeSyncCursor(result.cursor)))},
                     {"reset", result.reset},
                     {"newIds", textList(result.newIds)},
                     {"deletedIds", textList(result.deletedIds)}});
}

QString accountLine(const ConnectedAccount& account)
{
    return line(Json{{"email", utf8(account.email)}, {"providerType", utf8(account.providerType)}});
}

QString savedFileLine(const QString& path, qint64 bytes)
{
    return line(Json{{"file", utf8(path)}, {"bytes", bytes}});
}

} // namespace ostrel::tool
