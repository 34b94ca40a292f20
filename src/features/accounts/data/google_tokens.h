#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel {

// An OAuth access token and when it runs out (Google and Microsoft alike).
struct GoogleTokens {
    QString accessToken;
    QDateTime expiresAt;
    // A new refresh token, when the provider replaced the old one.
    std::optional<QString> refreshToken;

    // Expired already 60 seconds before `expiresAt`, so a request never
    // starts with a token about to lapse.
    bool isExpired(const QDateTime& now) const { return now > expiresAt.addSecs(-60); }

    bool operator==(const GoogleTokens&) const = default;
};

} // namespace ostrel
