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

} // namespace ostrel::tool
