#include "core/net/service_address.h"

#include "core/errors/ostrel_exception.h"

#include <QHostAddress>

namespace ostrel {

bool isOnThisMachine(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> insecureServiceAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return QStringLiteral("\"%1\" is not a web address.").arg(url.toString());
    }
    if (url.scheme() == QLatin1String("https")) {
        return std::nullopt;
    }
    if (url.scheme() == QLatin1String("http") && isOnThisMachine(url)) {
        return std::nullopt;
    }
    return QStringLiteral("%1 does not use https; plain http is only for a service on this machine.")
        .arg(url.toString(QUrl::RemoveUserInfo));
}

void requireSecureServiceAddress(const QString& service, const QUrl& url)
{
    if (const auto problem = insecureServiceAddress(url)) {
        throw OstrelException(service + QStringLiteral(" cannot be used: ") + *problem);
    }
}

} // namespace ostrel
