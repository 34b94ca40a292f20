#include "support/message_store_kinds.h"

#include "core/db/app_database.h"
#include "features/mail/data/store/database_message_store.h"
#include "features/mail/domain/in_memory_message_store.h"

#include <QDir>
#include <QTemporaryDir>

namespace ostrel::testing {
namespace {

class InMemoryHarness final : public MessageStoreHarness {
public:
    MessageStore& store() override { return m_store; }

private:
    InMemoryMessageStore m_store;
};

// A fresh encrypted file in a directory of its own, removed with the harness.
class DatabaseHarness final : public MessageStoreHarness {
public:
    DatabaseHarness()
        : m_database(AppDatabase::open(QStringLiteral("test-key-0123456789abcdefghijklmnopqrstuvwxyz"),
                                       QDir(m_directory.path()).filePath(QStringLiteral("mail.db"))))
        , m_store(m_database)
    {
    }

    MessageStore& store() override { return m_store; }

private:
    QTemporaryDir m_directory;
    std::shared_ptr<AppDatabase> m_database;
    DatabaseMessageStore m_store;
};

} // namespace

std::vector<MessageStoreKind> messageStoreKinds()
{
    return {
        {"InMemory", [] { return std::make_unique<InMemoryHarness>(); }},
        {"Database", [] { return std::make_unique<DatabaseHarness>(); }},
    };
}

} // namespace ostrel::testing
