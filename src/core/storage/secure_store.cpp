#include "core/storage/secure_store.h"

#include "core/errors/secure_store_exception.h"
#include "core/storage/secret_keys.h"

#include <QCoro/QCoroSignal>
#include <QRandomGenerator>
#include <qt6keychain/keychain.h>

#include <array>
#include <memory>

namespace ostrel {
namespace {

constexpr int kDatabaseKeyBytes = 32;

// Runs the job to its end. Returns false when the entry does not exist; any
// other failure raises. The caller owns the job and keeps it alive.
QCoro::Task<bool> runJob(QKeychain::Job* job, QString action, QString key)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound) {
        co_return false;
    }
    if (job->error() != QKeychain::NoError) {
        throw SecureStoreException(QStringLiteral("Could not %1 \"%2\": %3").arg(action, key, job->errorString()));
    }
    co_return true;
}

QString newDatabaseKey()
{
    std::array<quint32, kDatabaseKeyBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), kDatabaseKeyBytes);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

SecureStore::SecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    const auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    if (!co_await runJob(job.get(), QStringLiteral("read"), key)) {
        co_return std::nullopt;
    }
    co_return job->textData();
}

QCoro::Task<void> SecureStore::write(QString key, QString value)
{
    const auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setTextData(value);
    co_await runJob(job.get(), QStringLiteral("write"), key);
}

QCoro::Task<void> SecureStore::remove(QString key)
{
    const auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    co_await runJob(job.get(), QStringLiteral("delete"), key);
}

QCoro::Task<QString> SecureStore::databaseKey(KeyCreation creation)
{
    if (auto existing = co_await read(secret_keys::databaseKey)) {
        co_return *existing;
    }
    if (creation == KeyCreation::refused) {
        throw SecureStoreException(QStringLiteral("the keyring holds no key for the existing mail database"));
    }
    auto key = newDatabaseKey();
    co_await write(secret_keys::databaseKey, key);
    co_return key;
}

QCoro::Task<std::optional<QString>> SecureStore::mailOauthToken(QString accountId)
{
    co_return co_await read(secret_keys::mailOauth(accountId));
}

QCoro::Task<std::optional<QString>> SecureStore::platformToken()
{
    co_return co_await read(secret_keys::platformToken);
}

QCoro::Task<void> SecureStore::savePlatformToken(QString token)
{
    co_await write(secret_keys::platformToken, token);
}

QCoro::Task<void> SecureStore::clearPlatformToken()
{
    co_await remove(secret_keys::platformToken);
}

} // namespace ostrel
