#include "features/mail/data/gmail/gmail_api.h"

#include "core/errors/gmail_api_exception.h"
#include "core/json/compact_json.h"
#include "core/net/api_answer.h"
#include "core/net/rest_url.h"
#include "features/mail/data/gmail/gmail_codec.h"
#include "features/mail/data/gmail/gmail_history_expired.h"
#include "features/mail/data/mime/mime_budget.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

const QString kWhat = QStringLiteral("Gmail response");
const QByteArray kGet = QByteArrayLiteral("GET");
const QByteArray kPost = QByteArrayLiteral("POST");

nlohmann::ordered_json textArray(const QStringList& texts)
{
    auto array = nlohmann::ordered_json::array();
    for (const auto& text : texts) {
        array.push_back(text.toStdString());
    }
    return array;
}

} // namespace

QUrl GmailApi::defaultOrigin()
{
    return QUrl(QStringLiteral("https://gmail.googleapis.com"));
}

GmailApi::GmailApi(std::shared_ptr<HttpClient> http, TokenFunction token, const QUrl& origin)
    : m_client(std::move(http), std::move(token))
    , m_base(restUrl(origin,
                     {QStringLiteral("gmail"), QStringLiteral("v1"), QStringLiteral("users"), QStringLiteral("me")}))
{
}

QCoro::Task<QJsonObject> GmailApi::getProfile()
{
    const auto target = url({QStringLiteral("profile")});
    co_return co_await call(kGet, target);
}

QCoro::Task<GmailIdPage> GmailApi::listMessageIds()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("maxResults"), QStringLiteral("50"));
    query.addQueryItem(QStringLiteral("labelIds"), QStringLiteral("INBOX"));
    const auto target = url({QStringLiteral("messages")}, query);
    const auto listing = co_await call(kGet, target);
    co_return GmailCodec::readIdPage(listing);
}

QCoro::Task<QJsonObject> GmailApi::getMessageFull(QString id)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("full"));
    const auto target = url({QStringLiteral("messages"), id}, query);
    co_return co_await getContent(target);
}

QCoro::Task<QJsonObject> GmailApi::getAttachment(QString messageId, QString attachmentId)
{
    const auto target = url({QStringLiteral("messages"), messageId, QStringLiteral("attachments"), attachmentId});
    co_return co_await getContent(target);
}

QCoro::Task<void> GmailApi::modifyLabels(QString id, QStringList add, QStringList remove)
{
    auto body = nlohmann::ordered_json::object();
    if (!add.isEmpty()) {
        body["addLabelIds"] = textArray(add);
    }
    if (!remove.isEmpty()) {
        body["removeLabelIds"] = textArray(remove);
    }
    const auto target = url({QStringLiteral("messages"), id, QStringLiteral("modify")});
    co_await call(kPost, target, compactJson(body));
}

QCoro::Task<void> GmailApi::trash(QString id)
{
    const auto target = url({QStringLiteral("messages"), id, QStringLiteral("trash")});
    co_await call(kPost, target);
}

QCoro::Task<void> GmailApi::untrash(QString id)
{
    const auto target = url({QStringLiteral("messages"), id, QStringLiteral("untrash")});
    co_await call(kPost, target);
}

QCoro::Task<void> GmailApi::sendRaw(QString raw, std::optional<QString> threadId)
{
    auto body = nlohmann::ordered_json::object();
    body["raw"] = raw.toStdString();
    if (threadId) {
        body["threadId"] = threadId->toStdString();
    }
    const auto target = url({QStringLiteral("messages"), QStringLiteral("send")});
    co_await deliver(target, compactJson(body));
}

QCoro::Task<GmailHistoryPage> GmailApi::listHistory(QString startHistoryId, std::optional<QString> pageToken)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("startHistoryId"), startHistoryId);
    if (pageToken) {
        query.addQueryItem(QStringLiteral("pageToken"), *pageToken);
    }
    const auto target = url({QStringLiteral("history")}, query);
    const auto response = co_await m_client.send(kGet, target);
    if (response.status == 404) {
        throw GmailHistoryExpired();
    }
    const auto listing = ensure(response);
    co_return GmailCodec::readHistoryPage(listing, startHistoryId);
}

QUrl GmailApi::url(const QStringList& segments, const QUrlQuery& query) const
{
    return restUrl(m_base, segments, query);
}

QCoro::Task<QJsonObject> GmailApi::call(QByteArray method, QUrl url, std::optional<QByteArray> body)
{
    co_return ensure(co_await m_client.send(std::move(method), std::move(url), std::move(body)));
}

QCoro::Task<QJsonObject> GmailApi::getContent(QUrl url)
{
    co_return ensure(co_await m_client.send(kGet, std::move(url), std::nullopt, MimeBudget::kMaxEncodedAnswerBytes));
}

QCoro::Task<void> GmailApi::deliver(QUrl url, std::optional<QByteArray> body)
{
    ensure(co_await m_client.deliver(kPost, std::move(url), std::move(body)));
}

QJsonObject GmailApi::ensure(const HttpResponse& response)
{
    return ensureApiAnswer<GmailApiException>(response, QStringLiteral("Gmail request failed"), kWhat);
}

} // namespace ostrel
