// Times a cold start of the inbox on a large mailbox: from the start of the
// program to the first painted desktop inbox over the encrypted database,
// then the resident memory once the window is idle.
//
//   inbox_start_bench --file <mail.db>
//
// The database comes from `ostrel_store_bench --file <mail.db>` (100,000
// messages over three accounts). Runs on any Qt platform; offscreen works.

#include "bench_database.h"
#include "core/async/local_time_zone.h"
#include "core/db/app_database.h"
#include "features/mail/data/store/database_message_store.h"
#include "features/mail/presentation/inbox/desktop_inbox.h"
#include "features/mail/presentation/inbox/inbox_screen.h"
#include "features/mail/presentation/message_list/message_list_panel.h"
#include "features/mail/presentation/message_list/message_list_view.h"
#include "features/mail/presentation/screen_logic/message_list_model.h"

#include "offline_mail_connections.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>


namespace {

using namespace ostrel;

// VmRSS of this process in megabytes.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return -1;
}

bool listIsFilled(InboxScreen& screen)
{
    auto* desktop = screen.desktopInbox();
    return desktop && desktop->list()->view()->listModel()->rowCount() > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    ostrel::readLocalTimeZoneOnce();
    QApplication application(argc, argv);
    const auto arguments = QApplication::arguments();
    const int fileArgument = arguments.indexOf(QStringLiteral("--file"));
    if (fileArgument < 0 || fileArgument + 1 >= arguments.size()
        || !QFileInfo::exists(arguments.at(fileArgument + 1))) {
        QTextStream(stderr) << "usage: inbox_start_bench --file <mail.db made by ostrel_store_bench --file>\n";
        return 2;
    }
    auto database = AppDatabase::open(bench::kBenchDatabaseKey, arguments.at(fileArgument + 1));
    auto store = std::make_shared<DatabaseMessageStore>(database);
    MailController::Dependencies dependencies{
        .store = fixedMessageStore(store),
        .connections = std::make_shared<OfflineMailConnections>(),
        .notifications = nullptr,
        .attachmentsBase = QDir::tempPath(),
    };
    InboxContext context{
        .mail = std::make_shared<MailController>(std::move(dependencies)),
        .selection = std::make_shared<MessageSelection>(),
        .searchQuery = std::make_shared<ObservableValue<QString>>(),
        .clock = std::make_shared<SystemClock>(),
    };
    InboxScreen screen(context);
    screen.resize(1400, 860);
    screen.show();

    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!listIsFilled(screen)) {
            return;
        }
        poll.stop();
        screen.grab();
        QTextStream(stdout) << "cold_start_to_painted_inbox_ms " << sinceStart.elapsed() << Qt::endl;
        QTimer::singleShot(1000, &application, [&] {
            QTextStream(stdout) << "idle_resident_mb " << QString::number(residentMegabytes(), 'f', 1) << Qt::endl;
            application.quit();
        });
    });
    poll.start();
    return QApplication::exec();
}
