#pragma once

#include "features/mail/data/imap/mail_connection_settings.h"
#include "features/mail/domain/draft_message.h"
#include "features/mail/domain/imap_config.h"
#include "features/mail/domain/sync_cursor.h"

#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace ostrel::tool {

// What `ostrel-tool imap …` was asked to do: the verb, its own arguments and
// the account's settings. The password is not part of the command line.
struct ImapInvocation {
    QString verb;
    QStringList arguments;
    ImapConfig config;
    std::optional<QString> caFile;
    std::chrono::seconds timeout = MailConnectionSettings::kDefaultTimeout;
    SyncCursorData cursor;
    DraftMessage draft;
};

// A command line that cannot be run; what() says what is wrong with it.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after "imap". Raises UsageError.
ImapInvocation parseImapInvocation(const QStringList& arguments);

// The options' part of the usage text.
QString imapOptionsHelp();

} // namespace ostrel::tool
