#include "core/notifications/desktop_notifications.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kTitle = QStringLiteral("Ostrel");
// Let the notification server decide how long the card stays.
constexpr int kServerDefaultTimeout = -1;

} // namespace

QCoro::Task<void> DesktopNotifications::showNewMail(QString text)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        co_return;
    }
    auto message = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout).
    message << kTitle << 0U << QString() << kTitle << text << QStringList() << QVariantMap()
            << kServerDefaultTimeout;
    // The answer (the notification's id, or an error when no server runs) is
    // not looked at.
    auto call = bus.asyncCall(message);
    co_await call;
}

} // namespace ostrel
