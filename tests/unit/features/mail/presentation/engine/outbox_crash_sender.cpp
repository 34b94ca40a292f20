// Sends the outbox of a database through a server that never answers, and
// prints "sending" once the flush has claimed a message and handed it to the
// server; the test kills it there, between the claim and the outcome:
//
//   outbox_crash_sender <database path>

#include "core/async/run_to_completion.h"
#include "core/db/app_database.h"
#include "features/mail/data/store/database_message_store.h"
#include "features/mail/presentation/engine/mail_controller.h"
#include "support/event_loop_waits.h"
#include "support/fake_mail_connections.h"
#include "support/manual_gate.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace ostrel {
namespace {

int sendUntilKilled(const QString& path)
{
    auto store = std::make_shared<DatabaseMessageStore>(AppDatabase::open(testing::kTestKey, path));
    auto server = std::make_shared<testing::FakeMailServer>();
    testing::ManualGate serverAnswers;
    server->holdSends = &serverAnswers;
    MailController mail(MailController::Dependencies {
        .store = fixedMessageStore(store),
        .connections = std::make_shared<testing::FakeMailConnections>(server),
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
    });
    runToCompletion(mail.ensureRestored(), std::chrono::seconds(30));
    auto flushing = mail.flushOutbox();
    if (!testing::waitUntil([&] { return serverAnswers.hasWaiters(); })) {
        QTextStream(stderr) << "the outbox never reached the server" << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "sending" << Qt::endl;
    return QCoreApplication::exec();
}

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: outbox_crash_sender <database path>" << Qt::endl;
        return 2;
    }
    return ostrel::sendUntilKilled(arguments.at(1));
}
