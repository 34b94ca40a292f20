#pragma once

#include <QString>

// Draft statuses the outbox writes besides "draft" and "outbox". The outbox
// never sends them by itself: the user decides.
namespace ostrel::draft_statuses {
// Being handed to the server now. One found at start-up was interrupted.
inline const QString sending = QStringLiteral("sending");
// The send failed in a way that may have delivered it: the user decides
// whether it goes again.
inline const QString unconfirmed = QStringLiteral("unconfirmed");
// The server refused it for good (the draft's `failure` says why): the user
// edits it or tries again.
inline const QString notSent = QStringLiteral("not_sent");
} // namespace ostrel::draft_statuses
