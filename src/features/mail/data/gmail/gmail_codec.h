#pragma once

#include "features/mail/data/gmail/gmail_body.h"
#include "features/mail/data/gmail/gmail_history_page.h"
#include "features/mail/data/gmail/gmail_id_page.h"
#include "features/mail/data/gmail/gmail_message_meta.h"
#include "features/mail/data/gmail/gmail_threading.h"
#include "features/mail/domain/draft_message.h"
#include "features/mail/domain/mail_attachment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace ostrel {

// Pure functions between Gmail's message resources (format=full) and mail
// records, and the raw RFC 5322 message Gmail's send endpoint takes. Missing
// required fields raise JsonTypeException.
class GmailCodec {
public:
    GmailCodec() = delete;

    static GmailMessageMeta parseMetadata(const QJsonObject& message);
    // The first text/plain and the first text/html part, depth-first, each
    // read in the charset its Content-Type header names (see decodeText).
    static GmailBody parseBody(const QJsonObject& message);
    static GmailThreading parseThreading(const QJsonObject& message);
    // Parts with a file name and an attachment id, depth-first.
    static QList<MailAttachment> parseAttachments(const QJsonObject& message);
    // The base64url form (with padding) of the whole message, sent from
    // `fromAddress`.
    static QString buildRawMessage(const DraftMessage& draft, const QString& fromAddress);

    // The addresses of a To or Cc header, lower-cased; pieces without "@"
    // are dropped.
    static QStringList parseAddressList(const QString& header);
    // Gmail's base64url data, padding optional; undecodable characters are
    // skipped.
    static QByteArray decodeBase64Url(const QString& data);

    // A message listing: the "id" of every entry, in order.
    static GmailIdPage readIdPage(const QJsonObject& listing);
    // A page of the history listing after `startHistoryId` (its "historyId"
    // when the page names none).
    static GmailHistoryPage readHistoryPage(const QJsonObject& listing, const QString& startHistoryId);
};

} // namespace ostrel
