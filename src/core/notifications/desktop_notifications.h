#pragma once

#include "core/notifications/notifications.h"

namespace ostrel {

// New-mail notifications through the freedesktop notification service on
// the session bus (org.freedesktop.Notifications), titled "Ostrel". Without
// a session bus or a notification service nothing is shown and nothing fails.
class DesktopNotifications final : public Notifications {
public:
    QCoro::Task<void> showNewMail(QString text) override;
};

} // namespace ostrel
