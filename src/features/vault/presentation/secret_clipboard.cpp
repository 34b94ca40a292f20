#include "features/vault/presentation/secret_clipboard.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>

namespace ostrel {

namespace {

QByteArray digestOf(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

SecretClipboard::SecretClipboard(std::shared_ptr<TimerFactory> timers)
    : m_timer(timers->create())
{
}

SecretClipboard::~SecretClipboard()
{
    clearIfStillThere();
}

void SecretClipboard::copy(const QString& secret)
{
    QGuiApplication::clipboard()->setText(secret);
    m_digest = digestOf(secret);
    // A second copy starts the minute again.
    m_timer->startOnce(kLifetime, [this] { clearIfStillThere(); });
}

void SecretClipboard::clearIfStillThere()
{
    if (m_digest.isEmpty()) {
        return;
    }
    auto* clipboard = QGuiApplication::clipboard();
    if (digestOf(clipboard->text()) == m_digest) {
        clipboard->clear();
    }
    m_digest.clear();
}

} // namespace ostrel
