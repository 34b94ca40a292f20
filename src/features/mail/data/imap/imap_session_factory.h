#pragma once

#include "features/mail/data/imap/imap_session.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace ostrel {

// Makes a new, unconnected session for an account; asked once per provider operation.
class ImapSessionFactory {
public:
    virtual ~ImapSessionFactory() = default;
    virtual QCoro::Task<std::unique_ptr<ImapSession>> createSession(QString accountId) = 0;
};

} // namespace ostrel
