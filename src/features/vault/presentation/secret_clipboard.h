#pragma once

#include "core/async/timer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

namespace ostrel {

// Puts a secret (a recovery phrase) on the system clipboard when the user
// asks, and takes it off again a minute later, or when the program ends
// before that, if the clipboard still holds it. Only a digest of the secret
// is kept meanwhile.
class SecretClipboard {
public:
    static constexpr std::chrono::minutes kLifetime{1};

    explicit SecretClipboard(std::shared_ptr<TimerFactory> timers);
    ~SecretClipboard();

    SecretClipboard(const SecretClipboard&) = delete;
    SecretClipboard& operator=(const SecretClipboard&) = delete;

    void copy(const QString& secret);

private:
    void clearIfStillThere();

    std::unique_ptr<Timer> m_timer;
    QByteArray m_digest;
};

} // namespace ostrel
