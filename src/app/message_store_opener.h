#pragma once

#include "core/storage/secure_store.h"
#include "features/mail/domain/message_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace ostrel {

// The message store of this run.
struct OpenedMessageStore {
    std::shared_ptr<MessageStore> store;
    // Empty while mail is kept in the encrypted file; otherwise why it is
    // kept in memory only, in a few words for the user.
    QString memoryOnlyReason;
};

// Opens the encrypted database at `databasePath` with the key from the
// secure store, and falls back to an empty in-memory store for the run when
// that fails. The file is opened at once, so a wrong key or a damaged file
// shows here, not at the first query. An existing file is never deleted,
// truncated or overwritten, and no new key is made while it exists: a locked
// keyring may answer "not found" for the key it holds, and a new key would
// leave the file unreadable for good.
QCoro::Task<OpenedMessageStore> openMessageStore(std::shared_ptr<SecureStore> secureStore, QString databasePath);

} // namespace ostrel
