#pragma once

#include "core/net/bearer_json_client.h"
#include "features/mail/data/gmail/gmail_history_page.h"
#include "features/mail/data/gmail/gmail_id_page.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

namespace ostrel {

// The Gmail REST API for the signed-in user's mailbox. Every status is judged
// here: failures raise GmailApiException, a 404 from the history listing
// raises GmailHistoryExpired. 401 is not retried; the token function refreshes
// ahead of expiry.
class GmailApi {
public:
    static QUrl defaultOrigin();

    GmailApi(std::shared_ptr<HttpClient> http, TokenFunction token, const QUrl& origin = defaultOrigin());

    // The profile object ("emailAddress", "historyId").
    QCoro::Task<QJsonObject> getProfile();
    // The 50 newest message ids of the inbox; later pages are not followed.
    QCoro::Task<GmailIdPage> listMessageIds();
    QCoro::Task<QJsonObject> getMessageFull(QString id);
    QCoro::Task<QJsonObject> getAttachment(QString messageId, QString attachmentId);
    // An empty list leaves its key out of the request.
    QCoro::Task<void> modifyLabels(QString id, QStringList add, QStringList remove);
    QCoro::Task<void> trash(QString id);
    QCoro::Task<void> untrash(QString id);
    // `raw` is the base64url form of the whole RFC 5322 message.
    QCoro::Task<void> sendRaw(QString raw, std::optional<QString> threadId);
    // One page of the history after `startHistoryId`; `pageToken` asks for a
    // later page of the same listing.
    QCoro::Task<GmailHistoryPage> listHistory(QString startHistoryId,
                                              std::optional<QString> pageToken = std::nullopt);

private:
    QUrl url(const QStringList& segments, const QUrlQuery& query = {}) const;
    QCoro::Task<QJsonObject> call(QByteArray method, QUrl url, std::optional<QByteArray> body = std::nullopt);
    // A GET of a message or an attachment, which may be far longer than
    // other answers.
    QCoro::Task<QJsonObject> getContent(QUrl url);
    // call() for a request that hands a message over (see BearerJsonClient::deliver).
    QCoro::Task<void> deliver(QUrl url, std::optional<QByteArray> body);
    static QJsonObject ensure(const HttpResponse& response);

    BearerJsonClient m_client;
    QUrl m_base;
};

} // namespace ostrel
