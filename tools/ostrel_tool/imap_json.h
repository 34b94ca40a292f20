#pragma once

#include "features/mail/domain/connected_account.h"
#include "features/mail/domain/mail_message.h"
#include "features/mail/domain/sync_result.h"

#include <QString>

namespace ostrel::tool {

// The JSON lines `ostrel-tool imap` prints, each one object on one line.
// Message bodies appear only as their lengths.
QString messageLine(const MailMessage& message);
QString syncResultLine(const SyncResult& result);
QString accountLine(const ConnectedAccount& account);
QString savedFileLine(const QString& path, qint64 bytes);
// A message that went out: its Message-ID and what became of its copy in
// the Sent mailbox ("filed", "failed", or "none" when the server files it).
QString sentLine(const std::optional<QString>& rfcMessageId, const QString& sentCopy);

} // namespace ostrel::tool
