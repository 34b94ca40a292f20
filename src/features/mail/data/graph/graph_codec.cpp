#include "features/mail/data/graph/graph_codec.h"

#include "core/json/compact_json.h"
#include "core/json/iso_date_time.h"
#include "core/json/json_fields.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

const QString kEmailAddress = QStringLiteral("emailAddress");
const QString kAddress = QStringLiteral("address");

QString recipientAddress(const QJsonObject& recipient)
{
    return optionalText(objectField(recipient, kEmailAddress), kAddress).value_or(QString()).trimmed().toLower();
}

QStringList recipientAddresses(const QJsonObject& message, const QString& key)
{
    QStringList addresses;
    for (const auto& recipient : objectList(message, key)) {
        const auto address = recipientAddress(recipient);
        if (!address.isEmpty()) {
            addresses.append(address);
        }
    }
    return addresses;
}

Json recipients(const QStringList& addresses)
{
    auto list = Json::array();
    for (const auto& address : addresses) {
        list.push_back(Json{{"emailAddress", {{"address", address.toStdString()}}}});
    }
    return list;
}

Json body(const DraftMessage& draft)
{
    if (draft.html) {
        return Json{{"contentType", "HTML"}, {"content", draft.html->toStdString()}};
    }
    return Json{{"contentType", "Text"}, {"content", draft.plainText.toStdString()}};
}

Json fileAttachment(const DraftAttachmentData& attachment)
{
    return Json{{"@odata.type", "#microsoft.graph.fileAttachment"},
                {"name", attachment.name.toStdString()},
                {"contentBytes", attachment.bytes.toBase64().toStdString()}};
}

// Subject (when present) and body, the start of both outgoing forms.
Json subjectAndBody(const DraftMessage& draft)
{
    auto message = Json::object();
    if (draft.subject) {
        message["subject"] = draft.subject->toStdString();
    }
    message["body"] = body(draft);
    return message;
}

} // namespace

GraphMessageData GraphCodec::parseMessage(const QJsonObject& message)
{
    const auto sender = objectField(objectField(message, QStringLiteral("from")), kEmailAddress);
    const auto content = objectField(message, QStringLiteral("body"));
    const auto contentType = optionalText(content, QStringLiteral("contentType")).value_or(QString()).toLower();
    const auto receivedText = optionalText(message, QStringLiteral("receivedDateTime"));

    GraphMessageData data{
        .id = requiredText(message, QStringLiteral("id"), QStringLiteral("Graph message")),
        .fromAddress = optionalText(sender, kAddress).value_or(QString()).trimmed().toLower(),
        .fromDisplay = optionalText(sender, QStringLiteral("name")),
        .subject = optionalText(message, QStringLiteral("subject")),
        .bodyPreview = optionalText(message, QStringLiteral("bodyPreview")),
        .receivedDateTime = receivedText ? parseIsoLocalText(*receivedText) : std::nullopt,
        .to = recipientAddresses(message, QStringLiteral("toRecipients")),
        .cc = recipientAddresses(message, QStringLiteral("ccRecipients")),
        .internetMessageId = optionalText(message, QStringLiteral("internetMessageId")),
        .hasAttachments = message.value(QStringLiteral("hasAttachments")).toBool(false),
    };
    if (contentType == QStringLiteral("text")) {
        data.textContent = optionalText(content, QStringLiteral("content"));
    } else if (contentType == QStringLiteral("html")) {
        data.htmlContent = optionalText(content, QStringLiteral("content"));
    }
    return data;
}

QList<MailAttachment> GraphCodec::mapAttachments(const QList<QJsonObject>& attachments)
{
    QList<MailAttachment> mapped;
    for (const auto& attachment : attachments) {
        const auto name = optionalText(attachment, QStringLiteral("name")).value_or(QString());
        mapped.append(MailAttachment{
            .id = requiredText(attachment, QStringLiteral("id"), QStringLiteral("Graph attachment")),
            .filename = name.isEmpty() ? QStringLiteral("attachment") : name,
            .mimeType = optionalText(attachment, QStringLiteral("contentType")),
            .sizeBytes = integerField(attachment, QStringLiteral("size"), 0),
        });
    }
    return mapped;
}

GraphDeltaAnswer GraphCodec::readDeltaPage(const QJsonObject& page)
{
    GraphDeltaAnswer answer;
    for (const auto& entry : objectList(page, QStringLiteral("value"))) {
        if (entry.contains(QStringLiteral("@removed"))) {
            answer.removed.append(requiredText(entry, QStringLiteral("id"), QStringLiteral("removed Graph message")));
        } else {
            answer.changedIds.append(requiredText(entry, QStringLiteral("id"), QStringLiteral("Graph delta message")));
        }
    }
    answer.nextLink = optionalText(page, QStringLiteral("@odata.nextLink"));
    answer.deltaLink = optionalText(page, QStringLiteral("@odata.deltaLink"));
    return answer;
}

QHash<QString, QString> GraphCodec::readTranslatedIds(const QJsonObject& answer)
{
    QHash<QString, QString> translated;
    for (const auto& entry : objectList(answer, QStringLiteral("value"))) {
        const auto source = optionalText(entry, QStringLiteral("sourceId"));
        const auto target = optionalText(entry, QStringLiteral("targetId"));
        if (source && target) {
            translated.insert(*source, *target);
        }
    }
    return translated;
}

QByteArray GraphCodec::buildDraftUpdate(const DraftMessage& draft)
{
    auto patch = subjectAndBody(draft);
    patch["toRecipients"] = recipients(draft.to);
    patch["ccRecipients"] = recipients(draft.cc);
    patch["bccRecipients"] = recipients(draft.bcc);
    return compactJson(patch);
}

QByteArray GraphCodec::buildSendPayload(const DraftMessage& draft)
{
    auto message = subjectAndBody(draft);
    message["toRecipients"] = recipients(draft.to);
    if (!draft.cc.isEmpty()) {
        message["ccRecipients"] = recipients(draft.cc);
    }
    if (!draft.bcc.isEmpty()) {
        message["bccRecipients"] = recipients(draft.bcc);
    }
    if (!draft.attachments.isEmpty()) {
        auto files = Json::array();
        for (const auto& attachment : draft.attachments) {
            files.push_back(fileAttachment(attachment));
        }
        message["attachments"] = std::move(files);
    }
    return compactJson(Json{{"message", std::move(message)}, {"saveToSentItems", true}});
}

QByteArray GraphCodec::buildFileAttachment(const DraftAttachmentData& attachment)
{
    return compactJson(fileAttachment(attachment));
}

} // namespace ostrel
