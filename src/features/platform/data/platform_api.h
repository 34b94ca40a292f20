#pragma once

#include "core/net/http_client.h"
#include "features/platform/domain/account_overview.h"
#include "features/platform/domain/intelligence_token.h"
#include "features/platform/domain/login_result.h"
#include "features/screening/domain/sender_rule_publisher.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace ostrel {

// The one client of the maker's platform service, shared by the whole run.
// It holds the signed-in user's bearer token and sends it with every call
// but login while it has one. Every request asks for JSON; a 2xx answer's
// result is its "data" member, any other status raises ApiException with the
// service's "error" code and message ("internal_error", "Something went
// wrong." when missing). Transport failures are the HTTP client's own.
// Redirects to another origin are not followed, so the token never leaves
// the service.
class PlatformApi {
public:
    // The build setting OSTREL_PLATFORM_URL.
    static QUrl defaultBaseUrl();

    explicit PlatformApi(std::shared_ptr<HttpClient> http, QUrl baseUrl = defaultBaseUrl());

    const std::optional<QString>& token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    // Keeps the returned token too.
    QCoro::Task<LoginResult> login(QString email, QString password, QString deviceName);
    QCoro::Task<AccountOverview> me();
    QCoro::Task<QList<QJsonObject>> composeActions();
    QCoro::Task<QJsonObject> createComposeAction(QString name, QString instruction);
    QCoro::Task<void> pushSenderRules(QList<SenderRuleUpload> rules);
    QCoro::Task<IntelligenceToken> intelligenceToken();

    // The vault endpoints; the vault's own client reads the fetched "data".
    QCoro::Task<QJsonValue> fetchVault();
    QCoro::Task<void> createVault(QString kcv);
    QCoro::Task<void> deleteVault();
    QCoro::Task<void> putVaultEntry(QString entryId, QString blob);
    QCoro::Task<void> deleteVaultEntry(QString entryId);

private:
    enum class Auth { none, bearer };
    // The body of a 2xx answer; ApiException for any other status.
    QCoro::Task<QByteArray> call(QByteArray method, QStringList path, std::optional<QByteArray> jsonBody,
                                 Auth auth = Auth::bearer);

    std::shared_ptr<HttpClient> m_http;
    QUrl m_baseUrl;
    std::optional<QString> m_token;
};

} // namespace ostrel
