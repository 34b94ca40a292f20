#pragma once

#include <QString>

// Draft statuses the outbox writes besides "draft" and "outbox". Screens that
// know only those two show these among the drafts, where the user can open,
// send or delete them; the outbox never sends them by itself.
namespace ostrel::draft_statuses {
// Being handed to the server now. One found at start-up was interrupted.
inline const QString sending = QStringLiteral("sending");
// The send failed in a way that may have delivered it: the user decides
// whether it goes again.
inline const QString unconfirmed = QStringLiteral("unconfirmed");
} // namespace ostrel::draft_statuses
