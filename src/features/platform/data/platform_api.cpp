#include "features/platform/data/platform_api.h"

#include "core/errors/json_type_exception.h"
#include "core/json/compact_json.h"
#include "core/json/iso_date_time.h"
#include "core/json/json_fields.h"
#include "core/net/api_error_envelope.h"
#include "core/net/rest_url.h"
#include "core/net/service_address.h"
#include "core/net/service_urls.h"

#include <QJsonArray>

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

const QStringList kApi{QStringLiteral("api"), QStringLiteral("v1")};

// The "data" member of a 2xx answer's body.
QJsonValue dataOf(const QByteArray& body, const QString& what)
{
    const auto answer = parseJsonObject(body, what);
    if (!answer.contains(QStringLiteral("data"))) {
        throw JsonTypeException(QStringLiteral("the %1 has no \"data\"").arg(what));
    }
    return answer.value(QStringLiteral("data"));
}

QJsonObject dataObject(const QByteArray& body, const QString& what)
{
    const auto data = dataOf(body, what);
    if (!data.isObject()) {
        throw JsonTypeException(QStringLiteral("the \"data\" of the %1 is not an object").arg(what));
    }
    return data.toObject();
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

QUrl PlatformApi::defaultBaseUrl()
{
    return QUrl(QString::fromUtf8(service_urls::platform));
}

PlatformApi::PlatformApi(std::shared_ptr<HttpClient> http, QUrl baseUrl)
    : m_http(std::move(http))
    , m_baseUrl(std::move(baseUrl))
{
    // Sign-in passwords and tokens go there.
    requireSecureServiceAddress(QStringLiteral("The platform service"), m_baseUrl);
}

QCoro::Task<QByteArray> PlatformApi::call(QByteArray method, QStringList path, std::optional<QByteArray> jsonBody,
                                          Auth auth)
{
    HttpRequest request{.method = std::move(method), .url = restUrl(m_baseUrl, kApi + path)};
    request.redirects = RedirectRule::sameOrigin;
    request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    if (auth == Auth::bearer && m_token) {
        request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + utf8(*m_token)});
    }
    if (jsonBody) {
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        request.body = std::move(jsonBody);
    }
    const auto response = co_await m_http->send(std::move(request));
    if (!response.isSuccess()) {
        throw apiExceptionFrom(response.body, QStringLiteral("internal_error"), QStringLiteral("Something went wrong."));
    }
    co_return response.body;
}

QCoro::Task<LoginResult> PlatformApi::login(QString email, QString password, QString deviceName)
{
    nlohmann::ordered_json body;
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["device_name"] = deviceName.toStdString();
    body["platform"] = "windows";
    const QStringList path{QStringLiteral("auth"), QStringLiteral("login")};
    const auto answer = co_await call(QByteArrayLiteral("POST"), path, compactJson(body), Auth::none);

    const QString what = QStringLiteral("login answer");
    const auto data = dataObject(answer, what);
    requiredText(requiredObject(data, QStringLiteral("device"), what), QStringLiteral("id"), QStringLiteral("device"));
    LoginResult result{.token = requiredText(data, QStringLiteral("token"), what)};
    m_token = result.token;
    co_return result;
}

QCoro::Task<AccountOverview> PlatformApi::me()
{
    const QStringList path{QStringLiteral("me")};
    const auto answer = co_await call(QByteArrayLiteral("GET"), path, std::nullopt);
    co_return AccountOverview::fromJson(dataObject(answer, QStringLiteral("account answer")));
}

QCoro::Task<QList<QJsonObject>> PlatformApi::composeActions()
{
    const QStringList path{QStringLiteral("compose-actions")};
    const auto answer = co_await call(QByteArrayLiteral("GET"), path, std::nullopt);
    const auto data = dataOf(answer, QStringLiteral("writing actions answer"));
    if (!data.isArray()) {
        throw JsonTypeException(QStringLiteral("the \"data\" of the writing actions answer is not a list"));
    }
    QList<QJsonObject> actions;
    const auto entries = data.toArray();
    for (const auto& entry : entries) {
        if (!entry.isObject()) {
            throw JsonTypeException(QStringLiteral("a writing action is not an object"));
        }
        actions.append(entry.toObject());
    }
    co_return actions;
}

QCoro::Task<QJsonObject> PlatformApi::createComposeAction(QString name, QString instruction)
{
    nlohmann::ordered_json body;
    body["name"] = name.toStdString();
    body["instruction"] = instruction.toStdString();
    const QStringList path{QStringLiteral("compose-actions")};
    const auto answer = co_await call(QByteArrayLiteral("POST"), path, compactJson(body));
    co_return dataObject(answer, QStringLiteral("new writing action answer"));
}

QCoro::Task<void> PlatformApi::pushSenderRules(QList<SenderRuleUpload> rules)
{
    auto list = nlohmann::ordered_json::array();
    for (const auto& rule : std::as_const(rules)) {
        nlohmann::ordered_json entry;
        entry["account_ref"] = rule.accountRef.toStdString();
        entry["rule_type"] = rule.ruleType.toStdString();
        entry["normalized_value"] = rule.normalizedValue.toStdString();
        entry["action"] = rule.action.toStdString();
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json body;
    body["rules"] = std::move(list);
    const QStringList path{QStringLiteral("sender-rules")};
    co_await call(QByteArrayLiteral("POST"), path, compactJson(body));
}

QCoro::Task<IntelligenceToken> PlatformApi::intelligenceToken()
{
    const QStringList path{QStringLiteral("intelligence"), QStringLiteral("token")};
    const auto answer = co_await call(QByteArrayLiteral("POST"), path, std::nullopt);
    const QString what = QStringLiteral("AI token answer");
    const auto data = dataObject(answer, what);
    const auto token = requiredText(data, QStringLiteral("token"), what);
    const auto expiresAt = parseIsoLocalText(requiredText(data, QStringLiteral("expires_at"), what));
    if (!expiresAt) {
        throw JsonTypeException(QStringLiteral("\"expires_at\" of the AI token answer is not an ISO 8601 time"));
    }
    co_return IntelligenceToken{.token = token, .expiresAt = *expiresAt};
}

QCoro::Task<QJsonValue> PlatformApi::fetchVault()
{
    const QStringList path{QStringLiteral("vault")};
    const auto answer = co_await call(QByteArrayLiteral("GET"), path, std::nullopt);
    co_return dataOf(answer, QStringLiteral("vault answer"));
}

QCoro::Task<void> PlatformApi::createVault(QString kcv)
{
    nlohmann::ordered_json body;
    body["kcv"] = kcv.toStdString();
    body["version"] = 1;
    const QStringList path{QStringLiteral("vault")};
    co_await call(QByteArrayLiteral("PUT"), path, compactJson(body));
}

QCoro::Task<void> PlatformApi::deleteVault()
{
    const QStringList path{QStringLiteral("vault")};
    co_await call(QByteArrayLiteral("DELETE"), path, std::nullopt);
}

QCoro::Task<void> PlatformApi::putVaultEntry(QString entryId, QString blob)
{
    nlohmann::ordered_json body;
    body["blob"] = blob.toStdString();
    const QStringList path{QStringLiteral("vault"), QStringLiteral("entries"), entryId};
    co_await call(QByteArrayLiteral("PUT"), path, compactJson(body));
}

QCoro::Task<void> PlatformApi::deleteVaultEntry(QString entryId)
{
    const QStringList path{QStringLiteral("vault"), QStringLiteral("entries"), entryId};
    co_await call(QByteArrayLiteral("DELETE"), path, std::nullopt);
}

} // namespace ostrel
