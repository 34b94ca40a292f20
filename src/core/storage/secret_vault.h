#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ostrel {

// Named secrets in the operating system's per-user protected storage.
// Values are stored and returned unchanged; keys are compared exactly.
class SecretVault {
public:
    virtual ~SecretVault() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Replaces any earlier value.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing an absent key is no error ("delete" is reserved in C++).
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace ostrel
