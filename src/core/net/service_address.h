#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ostrel {

// Whether `url` names this machine: "localhost" or a loopback address
// (127.0.0.0/8, ::1).
bool isOnThisMachine(const QUrl& url);

// Why `url` may not carry requests to a service: anything but https to
// another machine, or an address that is not one. None when it may.
std::optional<QString> insecureServiceAddress(const QUrl& url);

// Raises OstrelException with the reason when `url` may not serve as the
// address of the service named `service` ("The platform service").
void requireSecureServiceAddress(const QString& service, const QUrl& url);

} // namespace ostrel
