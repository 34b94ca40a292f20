#include "features/mail/data/graph/graph_api.h"

#include "core/errors/graph_api_exception.h"
#include "core/errors/ostrel_exception.h"
#include "core/json/compact_json.h"
#include "core/json/json_fields.h"
#include "core/net/api_answer.h"
#include "core/net/rest_url.h"
#include "features/mail/data/graph/graph_codec.h"
#include "features/mail/data/graph/graph_delta_expired.h"
#include "features/mail/data/mime/mime_budget.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

const QString kWhat = QStringLiteral("Microsoft Graph response");
const QByteArray kGet = QByteArrayLiteral("GET");
const QByteArray kPost = QByteArrayLiteral("POST");
const QByteArray kPatch = QByteArrayLiteral("PATCH");
const QByteArray kDelete = QByteArrayLiteral("DELETE");
// Delta pages read in one call; a longer delta goes on in the next pass.
constexpr int kMaxDeltaPages = 100;
// Ids Graph translates in one request.
constexpr qsizetype kMaxTranslatedIds = 1000;

} // namespace

QUrl GraphApi::defaultOrigin()
{
    return QUrl(QStringLiteral("https://graph.microsoft.com"));
}

GraphApi::GraphApi(std::shared_ptr<HttpClient> http, TokenFunction token, const QUrl& origin)
    // Immutable ids: a message keeps its id when it moves to another folder,
    // so an archived or deleted message can still be found and restored.
    : m_client(std::move(http), std::move(token),
               {{QByteArrayLiteral("Prefer"), QByteArrayLiteral(R"(IdType="ImmutableId")")}})
    , m_base(restUrl(origin, {QStringLiteral("v1.0")}))
{
}

QCoro::Task<QJsonObject> GraphApi::getMessage(QString id)
{
    const auto target = messageUrl(id);
    co_return co_await getContent(target);
}

QCoro::Task<QList<QJsonObject>> GraphApi::listAttachments(QString id)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("$select"), QStringLiteral("id,name,contentType,size"));
    auto target = messageUrl(id, {QStringLiteral("attachments")});
    target.setQuery(query);
    const auto listing = co_await call(kGet, target);
    co_return objectList(listing, QStringLiteral("value"));
}

QCoro::Task<QJsonObject> GraphApi::getAttachment(QString messageId, QString attachmentId)
{
    const auto target = messageUrl(messageId, {QStringLiteral("attachments"), attachmentId});
    co_return co_await getContent(target);
}

QCoro::Task<void> GraphApi::updateFlag(QString id, bool flagged)
{
    const auto body = compactJson(nlohmann::ordered_json{{"flag", {{"flagStatus", flagged ? "flagged" : "notFlagged"}}}});
    const auto target = messageUrl(id);
    co_await call(kPatch, target, body);
}

QCoro::Task<void> GraphApi::updateIsRead(QString id, bool isRead)
{
    const auto body = compactJson(nlohmann::ordered_json{{"isRead", isRead}});
    const auto target = messageUrl(id);
    co_await call(kPatch, target, body);
}

QCoro::Task<void> GraphApi::move(QString id, QString destinationId)
{
    const auto body = compactJson(nlohmann::ordered_json{{"destinationId", destinationId.toStdString()}});
    const auto target = messageUrl(id, {QStringLiteral("move")});
    co_await call(kPost, target, body);
}

QCoro::Task<QList<QJsonObject>> GraphApi::listMailFolders()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("$top"), QStringLiteral("50"));
    const auto target = url({QStringLiteral("me"), QStringLiteral("mailFolders")}, query);
    const auto listing = co_await call(kGet, target);
    co_return objectList(listing, QStringLiteral("value"));
}

QCoro::Task<QString> GraphApi::createAnswerDraft(QString id, QString action)
{
    const auto target = messageUrl(id, {action});
    const auto draft = co_await call(kPost, target);
    co_return requiredText(draft, QStringLiteral("id"), QStringLiteral("created Graph draft"));
}

QCoro::Task<void> GraphApi::updateDraft(QString draftId, QByteArray patchJson)
{
    const auto target = messageUrl(draftId);
    co_await call(kPatch, target, patchJson);
}

QCoro::Task<void> GraphApi::addDraftAttachment(QString draftId, QByteArray attachmentJson)
{
    const auto target = messageUrl(draftId, {QStringLiteral("attachments")});
    co_await call(kPost, target, attachmentJson);
}

QCoro::Task<void> GraphApi::deleteDraft(QString draftId)
{
    const auto target = messageUrl(draftId);
    co_await call(kDelete, target);
}

QCoro::Task<void> GraphApi::sendDraft(QString draftId)
{
    const auto target = messageUrl(draftId, {QStringLiteral("send")});
    co_await deliver(target, std::nullopt);
}

QCoro::Task<void> GraphApi::sendMail(QByteArray payloadJson)
{
    const auto target = url({QStringLiteral("me"), QStringLiteral("sendMail")});
    co_await deliver(target, payloadJson);
}

QCoro::Task<QHash<QString, QString>> GraphApi::immutableIdsOf(QStringList ids)
{
    const auto target = url({QStringLiteral("me"), QStringLiteral("translateExchangeIds")});
    QHash<QString, QString> translated;
    for (qsizetype start = 0; start < ids.size(); start += kMaxTranslatedIds) {
        auto batch = nlohmann::ordered_json::array();
        for (const auto& id : ids.mid(start, kMaxTranslatedIds)) {
            batch.push_back(id.toStdString());
        }
        const auto body = compactJson(nlohmann::ordered_json{{"inputIds", std::move(batch)},
                                                             {"targetIdType", "restImmutableEntryId"},
                                                             {"sourceIdType", "restId"}});
        const auto answer = co_await call(kPost, target, body);
        translated.insert(GraphCodec::readTranslatedIds(answer));
    }
    co_return translated;
}

QCoro::Task<GraphDeltaPage> GraphApi::delta(std::optional<QString> deltaLink)
{
    // Only the ids are used; each message is fetched whole when it is stored.
    QUrlQuery select;
    select.addQueryItem(QStringLiteral("$select"), QStringLiteral("id"));
    const auto inboxDelta = url({QStringLiteral("me"), QStringLiteral("mailFolders"), QStringLiteral("inbox"),
                                 QStringLiteral("messages"), QStringLiteral("delta")},
                                select);
    QString address = deltaLink.value_or(inboxDelta.toString(QUrl::FullyEncoded));
    QSet<QString> requested{address};
    GraphDeltaPage result;
    for (int pages = 1;; ++pages) {
        const auto target = QUrl::fromEncoded(address.toUtf8());
        const auto response = co_await m_client.send(kGet, target);
        if (response.status == 410) {
            throw GraphDeltaExpired();
        }
        const auto page = GraphCodec::readDeltaPage(ensure(response));
        result.changedIds += page.changedIds;
        result.removed += page.removed;
        auto next = page.nextLink;
        if (!next) {
            result.deltaLink = page.deltaLink ? ownLink(*page.deltaLink) : address;
            co_return result;
        }
        next = ownLink(*next);
        if (pages == kMaxDeltaPages) {
            // The next pass goes on from this page.
            result.deltaLink = *next;
            co_return result;
        }
        if (requested.contains(*next)) {
            throw OstrelException(
                QStringLiteral("Microsoft Graph sent the same page link twice; the sync was stopped."));
        }
        requested.insert(*next);
        address = *next;
    }
}

bool GraphApi::isOwnLink(const QString& link) const
{
    const auto target = QUrl(link, QUrl::StrictMode);
    const int defaultPort = m_base.scheme() == QLatin1String("https") ? 443 : 80;
    return target.isValid() && !target.isRelative() && target.userInfo().isEmpty()
        && target.scheme() == m_base.scheme() && target.host() == m_base.host()
        && target.port(defaultPort) == m_base.port(defaultPort);
}

QString GraphApi::ownLink(const QString& link) const
{
    if (!isOwnLink(link)) {
        throw OstrelException(
            QStringLiteral("Microsoft Graph sent a page link outside its own address (%1); the sync was stopped.")
                .arg(QUrl(link).host()));
    }
    return link;
}

QUrl GraphApi::url(const QStringList& segments, const QUrlQuery& query) const
{
    return restUrl(m_base, segments, query);
}

QUrl GraphApi::messageUrl(const QString& id, const QStringList& more) const
{
    return url(QStringList{QStringLiteral("me"), QStringLiteral("messages"), id} + more);
}

QCoro::Task<QJsonObject> GraphApi::call(QByteArray method, QUrl url, std::optional<QByteArray> body)
{
    co_return ensure(co_await m_client.send(std::move(method), std::move(url), std::move(body)));
}

QCoro::Task<QJsonObject> GraphApi::getContent(QUrl url)
{
    co_return ensure(co_await m_client.send(kGet, std::move(url), std::nullopt, MimeBudget::kMaxEncodedAnswerBytes));
}

QCoro::Task<void> GraphApi::deliver(QUrl url, std::optional<QByteArray> body)
{
    ensure(co_await m_client.deliver(kPost, std::move(url), std::move(body)));
}

QJsonObject GraphApi::ensure(const HttpResponse& response)
{
    return ensureApiAnswer<GraphApiException>(response, QStringLiteral("Graph request failed"), kWhat);
}

} // namespace ostrel
