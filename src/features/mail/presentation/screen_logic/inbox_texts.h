#pragma once

#include "features/mail/domain/imap_config.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// A row's date: "9:05" on the day of `now`, otherwise "Mar 7" (no year);
// "" without a date. Both in local time.
QString shortDate(const std::optional<QDateTime>& date, const QDateTime& now);

// "morning" (0–11), "afternoon" (12–17) or "evening" (18–23).
QString partOfDay(int hour);

// The greeting's name: the platform account's name, else the local part of
// `address`; its first word with the first character upper-cased; "there"
// when nothing is left.
QString greetingName(const std::optional<QString>& accountName, const QString& address);

// A message's subject as shown: "(no subject)" when it has none or only
// white space.
QString subjectText(const std::optional<QString>& subject);
// The narrow inbox's title: the one account's address, else
// "All inboxes (n)".
QString narrowInboxTitle(const QStringList& accounts);
// The empty inbox's line, naming the senders waiting in screening.
QString inboxZeroLine(int screeningCount);

// The transient bar for a change of the new-arrival count: shown only when
// the count rises above 0 to a new value.
std::optional<QString> newArrivalNotice(int previous, int current);

// The IMAP dialog's fields as settings, or none when the e-mail is blank:
// the e-mail trimmed and lower-cased, the host trimmed, the username trimmed
// (the e-mail as typed when blank), the password exactly as typed.
std::optional<ImapConfig> imapConfigFromForm(const QString& email, const QString& server, const QString& username,
                                             const QString& password);

} // namespace ostrel
