#pragma once

#include "core/storage/secret_vault.h"

#include <QHash>

namespace ostrel {

// Secrets in a map that last only for the run: for tests, and for tools that
// must not touch the user's own key store. The app itself never uses it.
class InMemorySecretVault final : public SecretVault {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto value = m_values.constFind(key);
        co_return value == m_values.constEnd() ? std::nullopt : std::optional(*value);
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }

    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace ostrel
