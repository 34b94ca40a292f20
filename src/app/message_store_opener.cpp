#include "app/message_store_opener.h"

#include "core/db/app_database.h"
#include "features/mail/data/store/database_message_store.h"
#include "features/mail/domain/in_memory_message_store.h"

#include <QFileInfo>

#include <exception>

namespace ostrel {

namespace {

OpenedMessageStore inMemory(const QString& reason)
{
    return {std::make_shared<InMemoryMessageStore>(), reason};
}

} // namespace

QCoro::Task<OpenedMessageStore> openMessageStore(std::shared_ptr<SecureStore> secureStore, QString databasePath)
{
    const bool fileExists = QFileInfo::exists(databasePath);
    const auto creation = fileExists ? SecureStore::KeyCreation::refused : SecureStore::KeyCreation::allowed;
    QString key;
    try {
        key = co_await secureStore->databaseKey(creation);
    } catch (const std::exception& error) {
        co_return inMemory(QStringLiteral("the database key could not be read (%1)").arg(QString::fromUtf8(error.what())));
    }
    auto database = AppDatabase::open(key, databasePath);
    try {
        // The first request opens, keys and migrates the file.
        auto probe = database->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        co_await std::move(probe);
    } catch (const std::exception& error) {
        co_return inMemory(
            QStringLiteral("the mail database could not be opened (%1)").arg(QString::fromUtf8(error.what())));
    }
    OpenedMessageStore opened{std::make_shared<DatabaseMessageStore>(database), QString()};
    co_return opened;
}

} // namespace ostrel
