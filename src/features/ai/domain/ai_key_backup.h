#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace ostrel {

// Keeps the user's own AI keys in the encrypted vault in step with this
// device. Started without waiting; its failures are not the settings'.
class AiKeyBackup {
public:
    virtual ~AiKeyBackup() = default;
    virtual QCoro::Task<void> backupAiKey(QString providerId) = 0;
    virtual QCoro::Task<void> forgetAiKey(QString providerId) = 0;
};

} // namespace ostrel
