#include "features/platform/domain/account_overview.h"

#include "core/json/json_fields.h"

namespace ostrel {

AccountOverview AccountOverview::fromJson(const QJsonObject& data)
{
    const QString what = QStringLiteral("account overview");
    const auto user = requiredObject(data, QStringLiteral("user"), what);
    const auto plan = requiredObject(data, QStringLiteral("plan"), what);
    const auto ai = requiredObject(data, QStringLiteral("ai"), what);
    requiredText(user, QStringLiteral("public_id"), QStringLiteral("user"));
    requiredText(plan, QStringLiteral("key"), QStringLiteral("plan"));
    requiredArray(ai, QStringLiteral("entitlements"), QStringLiteral("AI allowance"));
    return AccountOverview{
        .name = requiredText(user, QStringLiteral("name"), QStringLiteral("user")),
        .email = requiredText(user, QStringLiteral("email"), QStringLiteral("user")),
        .planName = requiredText(plan, QStringLiteral("name"), QStringLiteral("plan")),
        .creditBalance =
            truncatedInteger(requiredNumber(ai, QStringLiteral("credit_balance"), QStringLiteral("AI allowance"))),
    };
}

} // namespace ostrel
