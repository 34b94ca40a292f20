#pragma once

#include "core/net/bearer_json_client.h"
#include "features/mail/data/graph/graph_delta_page.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

namespace ostrel {

// The mail resources of Microsoft Graph for the signed-in user. Every status
// is judged here: failures raise GraphApiException, a 410 from a delta request
// raises GraphDeltaExpired. Request bodies that need a fixed key order come
// ready-made as JSON text (see GraphCodec).
class GraphApi {
public:
    static QUrl defaultOrigin();

    GraphApi(std::shared_ptr<HttpClient> http, TokenFunction token, const QUrl& origin = defaultOrigin());

    QCoro::Task<QJsonObject> getMessage(QString id);
    QCoro::Task<QList<QJsonObject>> listAttachments(QString id);
    QCoro::Task<QJsonObject> getAttachment(QString messageId, QString attachmentId);
    QCoro::Task<void> updateFlag(QString id, bool flagged);
    QCoro::Task<void> updateIsRead(QString id, bool isRead);
    QCoro::Task<void> move(QString id, QString destinationId);
    // The first 50 top-level folders.
    QCoro::Task<QList<QJsonObject>> listMailFolders();
    // `action` is "createReply", "createReplyAll" or "createForward"; returns
    // the new draft's id.
    QCoro::Task<QString> createAnswerDraft(QString id, QString action);
    QCoro::Task<void> updateDraft(QString draftId, QByteArray patchJson);
    QCoro::Task<void> addDraftAttachment(QString draftId, QByteArray attachmentJson);
    QCoro::Task<void> sendDraft(QString draftId);
    // Removes a draft for good (not into Deleted Items).
    QCoro::Task<void> deleteDraft(QString draftId);
    QCoro::Task<void> sendMail(QByteArray payloadJson);
    // Follows the next links, at most 100 pages, before returning. Without a
    // link it starts a new delta of the inbox asking for ids only; a link is
    // requested exactly as given. A next link seen before fails the call.
    // Links Graph hands back (next and delta links) fail the call unless
    // they are on Graph's own origin.
    QCoro::Task<GraphDeltaPage> delta(std::optional<QString> deltaLink);
    // The immutable ids of messages named by their default (changeable) ids,
    // as far as Graph translates them: default id → immutable id.
    QCoro::Task<QHash<QString, QString>> immutableIdsOf(QStringList ids);

    // Whether `link` is an absolute address on Graph's own scheme, host and
    // port, without user info: the only place a request with the token goes.
    bool isOwnLink(const QString& link) const;

private:
    QUrl url(const QStringList& segments, const QUrlQuery& query = {}) const;
    // `link` itself, or a failure naming what Graph sent.
    QString ownLink(const QString& link) const;
    QUrl messageUrl(const QString& id, const QStringList& more = {}) const;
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
