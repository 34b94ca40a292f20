// New-mail notifications on a real session bus (the private D-Bus session of
// scripts/with-secret-service.sh), received by a notification server that
// this test registers and that records every call.

#include "core/notifications/desktop_notifications.h"
#include "support/await.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::await;

// Registers a small notification server on the session bus and checks what DesktopNotifications
// sends to it. The slot keeps the texts of each call in a list, which the first test reads once
// the awaited call is over. That test gives the bus name back at its end, because the second one
// needs a bus on which nobody owns it.
class RecordingNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        QString summary;
        QString body;
    };
    QList<Shown> shown;

public Q_SLOTS:
    // The parameter types form the D-Bus signature susssasa{sv}i. Unused parameters must stay, or
    // the call would no longer match the slot. The returned id is the new length of the list, so
    // the first is 1 and never the invalid 0.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        shown.append({appName, summary, body});
        return static_cast<uint>(shown.size());
    }
};

const QString kService = QStringLiteral("org.freedesktop.Notifications");

TEST(DesktopNotifications, PostsTheCardTitledOstrelWithTheText)
{
    RecordingNotificationServer server;
    auto bus = QDBusConnection::sessionBus();
    // The object is exported before the name is taken, so whoever sees the name also finds the
    // object.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(kService));

    DesktopNotifications notifications;
    await(notifications.showNewMail(QStringLiteral("3 new messages.")));

    // Released before the assertions: a failing ASSERT leaves the test at once and would keep the
    // name registered for the next one.
    bus.unregisterService(kService);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    ASSERT_EQ(server.shown.size(), 1);
    EXPECT_EQ(server.shown[0].appName, QStringLiteral("Ostrel"));
    EXPECT_EQ(server.shown[0].summary, QStringLiteral("Ostrel"));
    EXPECT_EQ(server.shown[0].body, QStringLiteral("3 new messages."));
}

TEST(DesktopNotifications, CompletesQuietlyWithoutANotificationServer)
{
    // Shows that the name really is free; with a server present the call below would prove
    // nothing.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
    DesktopNotifications notifications;
    EXPECT_NO_THROW(await(notifications.showNewMail(QStringLiteral("One new message."))));
}

} // namespace
} // namespace ostrel

#include "desktop_notifications_test.moc"
