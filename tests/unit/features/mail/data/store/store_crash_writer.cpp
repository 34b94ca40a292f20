// Writes through the database store in an endless loop until it is killed,
// printing one line after each completed operation:
//
//   store_crash_writer <database path> <run number>
//
// Messages are named "r<run>n<number>", so runs on the same file never reuse
// a name. The order of operations per message is fixed (header, body,
// attachments, then perhaps a new header, new attachments, a folder), and
// every now and then a message or a whole account goes again. The search
// index catches up between operations.

#include "core/async/run_to_completion.h"
#include "core/db/app_database.h"
#include "core/errors/ostrel_exception.h"
#include "features/mail/data/store/database_message_store.h"
#include "unit/features/mail/data/store/store_crash_scenario.h"

#include <QCoreApplication>
#include <QTextStream>

namespace ostrel {
namespace {

using namespace store_crash;

StoredMessage header(const QString& accountId, const QString& remoteId, const QString& subject)
{
    return StoredMessage {.accountId = accountId,
        .remoteId = remoteId,
        .fromAddress = QStringLiteral("carl@example.net"),
        .subject = subject,
        .preview = QStringLiteral("preview of ") + remoteId,
        .sentAt = QDateTime::currentDateTime(),
        .screeningState = screening_states::accepted};
}

void done(const char* operation)
{
    QTextStream(stdout) << operation << Qt::endl;
}

QCoro::Task<void> writeUntilKilled(QString path, QString run)
{
    // A slice of search indexing after every operation, so that kills also
    // land inside slices.
    SearchIndexingPace pace;
    pace.quietPeriod = std::chrono::milliseconds::zero();
    pace.longestPause = std::chrono::milliseconds::zero();
    auto database = AppDatabase::open(kKey, path, pace);
    DatabaseMessageStore store(database);
    co_await store.registerAccount(kAccountA, provider_types::imapSmtp);
    co_await store.registerAccount(kAccountB, provider_types::gmail);
    done("registered");
    QString previous;
    for (int i = 0;; ++i) {
        const auto& account = i % 2 == 0 ? kAccountA : kAccountB;
        const auto remoteId = QStringLiteral("r%1n%2").arg(run).arg(i);
        // Subjects and bodies are words of their own that are no part of
        // another, so a search finds exactly one message by each.
        const auto first = header(account, remoteId, QStringLiteral("subj%1x%2end").arg(run).arg(i));
        co_await store.upsertMessage(first);
        done("upsert");
        co_await store.saveBody(account, remoteId, QStringLiteral("body%1x%2end").arg(run).arg(i));
        done("body");
        co_await store.saveAttachments(account, remoteId, attachmentPair(0));
        done("attachments");
        if (i % 2 == 0) {
            const auto again = header(account, remoteId, QStringLiteral("subj%1y%2end").arg(run).arg(i));
            co_await store.upsertMessage(again);
            done("upsert again");
        }
        if (i % 3 == 1) {
            co_await store.saveAttachments(account, remoteId, attachmentPair(1));
            done("attachments replaced");
        }
        if (i % 3 == 0) {
            co_await store.setFolder(account, remoteId, folderOf(remoteId));
            done("folder");
        }
        if (i % 5 == 4) {
            const auto until = QDateTime::currentDateTime().addSecs(3600);
            co_await store.setSnooze(account, remoteId, until);
            done("snooze");
        }
        if (i % 4 == 3 && !previous.isEmpty()) {
            co_await store.removeMessage(i % 2 == 0 ? kAccountB : kAccountA, previous);
            done("remove");
        }
        if (i % 11 == 10) {
            co_await store.clearAccount(account);
            done("clear");
        }
        previous = remoteId;
    }
}

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: store_crash_writer <database path> <run number>" << Qt::endl;
        return 2;
    }
    try {
        ostrel::runToCompletion(ostrel::writeUntilKilled(arguments.at(1), arguments.at(2)), std::chrono::minutes(10));
    } catch (const ostrel::OstrelException& error) {
        QTextStream(stderr) << error.text() << Qt::endl;
    }
    return 1;
}
