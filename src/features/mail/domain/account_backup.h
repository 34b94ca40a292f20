#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace ostrel {

// Backs a newly connected account's credentials up to the user's encrypted
// vault. Started without waiting; its failure is not the connection's.
class AccountBackup {
public:
    virtual ~AccountBackup() = default;
    virtual QCoro::Task<void> backupAccount(QString accountId, QString providerType) = 0;
};

} // namespace ostrel
