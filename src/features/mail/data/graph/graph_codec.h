#pragma once

#include "features/mail/data/graph/graph_delta_answer.h"
#include "features/mail/data/graph/graph_message_data.h"
#include "features/mail/domain/draft_message.h"
#include "features/mail/domain/mail_attachment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace ostrel {

// Pure functions between Graph's message and attachment resources and mail
// records, and the request bodies for sending. The builders return JSON text
// because Graph bodies are written with a fixed key order.
class GraphCodec {
public:
    GraphCodec() = delete;

    // Raises JsonTypeException when "id" is missing.
    static GraphMessageData parseMessage(const QJsonObject& message);
    static QList<MailAttachment> mapAttachments(const QList<QJsonObject>& attachments);
    // One page of a delta listing; an entry carrying "@removed" is a removal,
    // whatever else it carries. Raises JsonTypeException for an entry without
    // "id".
    static GraphDeltaAnswer readDeltaPage(const QJsonObject& page);
    // The answer of "/me/translateExchangeIds": source id → target id for
    // each id Graph translated; ids it reports an error for are left out.
    static QHash<QString, QString> readTranslatedIds(const QJsonObject& answer);
    // The PATCH body for a reply or forward draft: subject (when present),
    // body, and all three recipient lists, empty ones included.
    static QByteArray buildDraftUpdate(const DraftMessage& draft);
    // The body of "/me/sendMail", keeping a copy in Sent Items.
    static QByteArray buildSendPayload(const DraftMessage& draft);
    // {"@odata.type": "#microsoft.graph.fileAttachment", "name", "contentBytes"}.
    static QByteArray buildFileAttachment(const DraftAttachmentData& attachment);
};

} // namespace ostrel
