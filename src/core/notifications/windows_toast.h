#pragma once

#include "core/notifications/notifications.h"

#include <QString>

namespace ostrel {

// The text with "&", "<", ">", the double and the single quote written as
// XML entities, "&" first, so that no text ends the script's single-quoted
// string early.
QString escapeToastXml(const QString& text);

// The five-line PowerShell script that shows a toast titled "Ostrel" with
// the text under the application id "email.ostrel.client".
QString buildToastScript(const QString& text);

// Shows the toast by running the script in a hidden PowerShell; waits until
// the process ends and swallows every failure (PowerShell missing included).
QCoro::Task<void> showWindowsToast(QString text);

// New-mail notifications as Windows toasts.
class WindowsToastNotifications final : public Notifications {
public:
    QCoro::Task<void> showNewMail(QString text) override;
};

} // namespace ostrel
