#include "features/shell/presentation/account_identity.h"

#include <QRegularExpression>

namespace ostrel {

QString nameFromAddress(const QString& address)
{
    const QString local = address.section(QLatin1Char('@'), 0, 0);
    static const QRegularExpression separators(QStringLiteral("[._-]"));
    QStringList pieces = local.split(separators);
    for (auto& piece : pieces) {
        if (!piece.isEmpty()) {
            piece[0] = piece[0].toUpper();
        }
    }
    return pieces.join(QLatin1Char(' '));
}

std::optional<AccountIdentity> accountIdentity(const std::optional<AccountIdentity>& platformAccount,
                                               const QStringList& mailAccountIds)
{
    if (platformAccount && !platformAccount->address.isEmpty()) {
        return platformAccount;
    }
    if (mailAccountIds.isEmpty()) {
        return std::nullopt;
    }
    const QString& address = mailAccountIds.first();
    return AccountIdentity{address, nameFromAddress(address)};
}

} // namespace ostrel
