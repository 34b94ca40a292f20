#pragma once

#include <QDateTime>
#include <QString>

namespace ostrel {

// A short-lived access token for the hosted AI service.
struct IntelligenceToken {
    // Replaced this long before it runs out, so a request never starts with
    // a token that expires on the way.
    static constexpr qint64 kRenewalMarginSeconds = 30;

    QString token;
    QDateTime expiresAt;

    bool isExpired(const QDateTime& now) const { return now > expiresAt.addSecs(-kRenewalMarginSeconds); }
};

} // namespace ostrel
