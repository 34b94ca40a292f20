#include "features/mail/data/imap/imap_config_codec.h"
#include "core/json/json_text.h"

#include "core/errors/google_auth_exception.h"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void unreadable(const QString& why)
{
    throw GoogleAuthException(QStringLiteral("The stored IMAP settings cannot be read (%1). Reconnect the account.").arg(why));
}

QString requiredText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        unreadable(QStringLiteral("no \"%1\"").arg(QLatin1String(key)));
    }
    return QString::fromStdString(found->get<std::string>());
}

int portOr(const Json& object, const char* key, int fallback)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return fallback;
    }
    if (!found->is_number_integer() || found->get<std::int64_t>() < 1 || found->get<std::int64_t>() > 65535) {
        unreadable(QStringLiteral("\"%1\" is not a port number").arg(QLatin1String(key)));
    }
    return found->get<int>();
}

} // namespace

QString imapConfigToJson(const ImapConfig& config)
{
    Json json;
    json["email"] = config.email.toStdString();
    json["imapHost"] = config.imapHost.toStdString();
    json["imapPort"] = config.imapPort;
    json["username"] = config.username.toStdString();
    json["password"] = config.password.toStdString();
    json["smtpHost"] = config.smtpHost ? Json(config.smtpHost->toStdString()) : Json(nullptr);
    json["smtpPort"] = config.smtpPort;
    return QString::fromStdString(json.dump());
}

ImapConfig imapConfigFromJson(const QString& json)
{
    const auto parsed = parseJsonText(json.toStdString());
    if (parsed.is_discarded() || !parsed.is_object()) {
        unreadable(QStringLiteral("not a JSON object"));
    }
    ImapConfig config{
        .email = requiredText(parsed, "email"),
        .imapHost = requiredText(parsed, "imapHost"),
        .imapPort = portOr(parsed, "imapPort", 993),
        .username = requiredText(parsed, "username"),
        .password = requiredText(parsed, "password"),
        .smtpPort = portOr(parsed, "smtpPort", 465),
    };
    const auto smtpHost = parsed.find("smtpHost");
    if (smtpHost != parsed.end() && smtpHost->is_string()) {
        config.smtpHost = QString::fromStdString(smtpHost->get<std::string>());
    }
    return config;
}

} // namespace ostrel
