#include "features/ai/domain/local_model_address.h"

#include "core/net/service_address.h"

#include <QUrl>

namespace ostrel {

std::optional<QString> localModelAddressProblem(const QString& endpoint)
{
    const QUrl url(endpoint.trimmed());
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || url.host().isEmpty()) {
        return QStringLiteral("\"%1\" is not a web address.").arg(endpoint.trimmed());
    }
    if (!isOnThisMachine(url)) {
        return QStringLiteral("The local model must run on this machine (localhost or 127.0.0.1), so that "
                              "your text never leaves it.");
    }
    return std::nullopt;
}

} // namespace ostrel
