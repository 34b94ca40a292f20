#pragma once

#include <QJsonObject>
#include <QString>

namespace ostrel {

// The signed-in platform account as the screens show it.
struct AccountOverview {
    QString name;
    QString email;
    QString planName;
    // Remaining AI credits, the service's number truncated toward zero.
    qint64 creditBalance = 0;

    // From the "data" of the "me" answer. Every member it names is required
    // and type-checked ("public_id", "name", "email", the plan's "key" and
    // "name" text, "credit_balance" a number, "entitlements" a list);
    // JsonTypeException otherwise.
    static AccountOverview fromJson(const QJsonObject& data);

    bool operator==(const AccountOverview&) const = default;
};

} // namespace ostrel
