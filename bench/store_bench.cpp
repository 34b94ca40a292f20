// Times the database message store on a realistic mailbox: 100,000 messages
// over 3 accounts, previews of 2-4 KB, a quarter with stored bodies. Prints
// one line per figure: its name and the median in milliseconds (unless the
// name says otherwise). Figures that replaced an earlier way are printed
// beside it, measured in the same run: searches beside the LIKE scan they
// replaced, single writes beside writes that index at once and beside the
// rollback journal with full syncs, the open of a file from before the
// search index beside the index build that used to block it.
//
//   ostrel_store_bench [--file <path>] [--sql <statement>]... [--runs <n>]
//
// --file keeps the filled database at <path> and reuses it when it exists
// (the fill takes a while); --sql runs a statement on the store's connection
// before timing (for example "PRAGMA cache_size = -2000" or "DROP INDEX …"),
// to compare settings.

#include "bench_database.h"
#include "core/async/local_time_zone.h"
#include "core/async/run_to_completion.h"
#include "core/db/app_database.h"
#include "core/db/message_search_index.h"
#include "core/errors/database_exception.h"
#include "core/errors/ostrel_exception.h"
#include "features/mail/data/store/database_message_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace ostrel {
namespace {

const QString kKey = bench::kBenchDatabaseKey;
const QStringList kAccounts{QStringLiteral("ann@example.com"), QStringLiteral("bob@example.org"),
                            QStringLiteral("cat@example.net")};
constexpr int kMessages = 100000;
const QString kCommonTerm = QStringLiteral("project");
const QString kRareTerm = QStringLiteral("zanzibar");
const QString kMissingTerm = QStringLiteral("qxqxqxq");

struct Options {
    QString file;
    QStringList statements;
    int runs = 15;
};

// Deterministic text: words with a skewed frequency, so some are common.
class TextMaker {
public:
    TextMaker()
        : m_random(20260315)
    {
        std::uniform_int_distribution<int> length(3, 9);
        std::uniform_int_distribution<int> letter('a', 'z');
        for (int i = 0; i < 5000; ++i) {
            QString word;
            for (int n = length(m_random); n > 0; --n) {
                word.append(QChar(letter(m_random)));
            }
            m_words.append(word);
        }
    }

    QString text(int minBytes, int maxBytes)
    {
        const int target = std::uniform_int_distribution<int>(minBytes, maxBytes)(m_random);
        QString text;
        text.reserve(target + 16);
        std::geometric_distribution<int> pick(0.002);
        while (text.size() < target) {
            text.append(m_words.at(std::min(pick(m_random), int(m_words.size()) - 1)));
            text.append(QLatin1Char(' '));
        }
        return text;
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    std::mt19937& random() { return m_random; }

private:
    std::mt19937 m_random;
    QStringList m_words;
};

// Bulk fill for the benchmark only: one transaction of plain inserts (through
// the store each header would be a transaction of its own), every message
// marked unindexed as opening an older file marks them.
void fill(SqlConnection& sql)
{
    QElapsedTimer timer;
    timer.start();
    TextMaker maker;
    const qint64 newest = QDateTime(QDate(2026, 3, 1), QTime(12, 0)).toSecsSinceEpoch();
    const qint64 span = 3LL * 365 * 24 * 3600;
    sql.inTransaction([&](SqlConnection& tx) {
        for (const auto& folder : {QStringLiteral("INBOX"), QStringLiteral("ARCHIVE"), QStringLiteral("TRASH")}) {
            tx.execute(QStringLiteral(R"(INSERT INTO "mailboxes" ("id", "account_id", "remote_id", "name", "role") )"
                                      R"(VALUES (?1, ?2, ?1, ?1, lower(?1)))"),
                       {folder, kAccounts.first()});
        }
        for (int i = 0; i < kMessages; ++i) {
            const auto& account = kAccounts.at(i % kAccounts.size());
            const auto remoteId = QString::number(i);
            const auto key = account + QLatin1Char('/') + remoteId;
            const int roll = maker.below(100);
            const auto folder = roll < 80 ? QStringLiteral("INBOX")
                                          : (roll < 95 ? QStringLiteral("ARCHIVE") : QStringLiteral("TRASH"));
            const int stateRoll = maker.below(100);
            const auto state = stateRoll < 85 ? QStringLiteral("accepted")
                                              : (stateRoll < 95 ? QStringLiteral("pending") : QStringLiteral("blocked"));
            auto preview = maker.text(2048, 4096);
            if (maker.below(5) == 0) {
                preview.append(kCommonTerm);
            }
            tx.execute(QStringLiteral(R"(INSERT INTO "messages" ("id", "account_id", "mailbox_id", "remote_id", )"
                                      R"("from_address", "from_display", "subject", "preview", "sent_at", "is_read", )"
                                      R"("is_flagged", "rfc_message_id", "screening_state") )"
                                      R"(VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))"),
                       {key, account, folder, remoteId,
                        QStringLiteral("sender%1@example.com").arg(maker.below(2000)),
                        QStringLiteral("Sender %1").arg(maker.below(2000)), maker.text(20, 60), preview,
                        newest - qint64(maker.below(int(span))), qint64(maker.below(2)),
                        qint64(maker.below(50) == 0 ? 1 : 0), QStringLiteral("<%1@example.com>").arg(key), state});
            if (i % 4 == 0) {
                auto body = maker.text(3000, 8000);
                // The rare term lives in a few bodies of the first account only.
                if (i % (kMessages / 10) == 0) {
                    body.append(kRareTerm);
                }
                tx.execute(QStringLiteral(R"(INSERT INTO "message_bodies" ("message_id", "plain_text") )"
                                          R"(VALUES (?1, ?2))"),
                           {key, body});
            }
        }
        message_search_index::markEverythingUnindexed(tx);
    });
    QTextStream(stdout) << "fill_100000_messages " << timer.elapsed() << Qt::endl;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void report(const QString& name, const std::vector<double>& millis)
{
    QTextStream(stdout) << name << ' ' << QString::number(median(millis), 'f', 3) << Qt::endl;
}

template <typename T>
QCoro::Task<double> timed(QCoro::Task<T> task)
{
    QElapsedTimer timer;
    timer.start();
    co_await std::move(task);
    co_return double(timer.nsecsElapsed()) / 1e6;
}

QCoro::Task<void> measure(QString name, int runs, std::function<QCoro::Task<double>(int)> once)
{
    co_await once(0); // warm-up, not counted
    std::vector<double> millis;
    millis.reserve(runs);
    for (int run = 0; run < runs; ++run) {
        millis.push_back(co_await once(run));
    }
    report(name, millis);
}

QCoro::Task<void> measureQueries(DatabaseMessageStore* store, int runs)
{
    // Each measured call is built in a local, never inside the co_await:
    // g++ 12 destroys a lambda written in a co_await operand twice.
    using Once = std::function<QCoro::Task<double>(int)>;
    const auto account = [](int run) { return kAccounts.at(run % kAccounts.size()); };
    const Once inbox = [store, account](int run) { return timed(store->messagesFor(account(run), 50)); };
    co_await measure(QStringLiteral("messagesFor_50"), runs * 4, inbox);
    const Once archive = [store, account](int run) {
        return timed(store->messagesIn(account(run), QStringLiteral("ARCHIVE")));
    };
    co_await measure(QStringLiteral("messagesIn_ARCHIVE"), runs, archive);
    const Once starred = [store, account](int run) { return timed(store->starredMessages(account(run))); };
    co_await measure(QStringLiteral("starredMessages"), runs, starred);
    for (const auto& folder : {QStringLiteral("INBOX"), QStringLiteral("TRASH")}) {
        const Once list = [store, account, folder](int run) { return timed(store->messagesIn(account(run), folder)); };
        co_await measure(QStringLiteral("messagesIn_") + folder, runs, list);
    }
}

// The search as it was before the index: every text of the account's
// accepted messages compared with LIKE.
QCoro::Task<QList<SqlRow>> likeScan(AppDatabase* database, QString term)
{
    return database->query(
        QStringLiteral(R"(SELECT "messages"."id" FROM "messages" LEFT JOIN "message_bodies" )"
                       R"(ON "message_bodies"."message_id" = "messages"."id" )"
                       R"(WHERE "messages"."account_id" = ?1 AND "messages"."screening_state" = 'accepted' )"
                       R"(AND ("messages"."from_address" LIKE ?2 OR "messages"."from_display" LIKE ?2 )"
                       R"(OR "messages"."subject" LIKE ?2 OR "messages"."preview" LIKE ?2 )"
                       R"(OR "message_bodies"."plain_text" LIKE ?2) ORDER BY "messages"."sent_at" DESC LIMIT 50)"),
        {kAccounts.first(), QLatin1Char('%') + term + QLatin1Char('%')});
}

QCoro::Task<void> measureSearches(AppDatabase* database, DatabaseMessageStore* store, int runs)
{
    using Once = std::function<QCoro::Task<double>(int)>;
    const auto searchRuns = std::max(3, runs / 3);
    const std::vector<std::pair<QString, QString>> terms{
        {QStringLiteral("rare"), kRareTerm},
        {QStringLiteral("common"), kCommonTerm},
        {QStringLiteral("no_match"), kMissingTerm},
        {QStringLiteral("two_letters"), QStringLiteral("qz")},
    };
    for (const auto& [name, term] : terms) {
        const Once indexed = [store, term](int) { return timed(store->searchMessages(kAccounts.first(), term)); };
        co_await measure(QStringLiteral("searchMessages_") + name, searchRuns, indexed);
        const Once scan = [database, term](int) { return timed(likeScan(database, term)); };
        co_await measure(QStringLiteral("search_like_scan_") + name, searchRuns, scan);
    }
}

// Each write is timed on its own (its median is the figure to compare); the
// mean of the whole batch also carries the occasional checkpoint and, with
// `indexAtOnce`, index merge. `indexAtOnce` times each write together with
// indexing it, as the store did before it indexed in the background.
QCoro::Task<void> measureUpserts(AppDatabase* database, DatabaseMessageStore* store, int runs, QString mode,
                                 bool indexAtOnce)
{
    constexpr int kBatch = 100;
    TextMaker maker;
    std::vector<double> each;
    std::vector<double> batchMeans;
    for (int run = 0; run < runs; ++run) {
        double batch = 0;
        for (int i = 0; i < kBatch; ++i) {
            // Built outside the co_await: GCC 12 mishandles temporaries of
            // class type inside a co_await expression.
            const StoredMessage message{.accountId = kAccounts.at(i % kAccounts.size()),
                                        .remoteId = QStringLiteral("new-%1-%2-%3").arg(mode).arg(run).arg(i),
                                        .fromAddress = QStringLiteral("new@example.com"),
                                        .subject = maker.text(20, 60),
                                        .preview = maker.text(2048, 4096),
                                        .sentAt = QDateTime::currentDateTime(),
                                        .screeningState = QStringLiteral("accepted")};
            QElapsedTimer timer;
            timer.start();
            co_await store->upsertMessage(message);
            if (indexAtOnce) {
                co_await database->finishSearchIndex();
            }
            each.push_back(double(timer.nsecsElapsed()) / 1e6);
            batch += each.back();
        }
        batchMeans.push_back(batch / kBatch);
    }
    report(QStringLiteral("upsertMessage_each_") + mode, each);
    report(QStringLiteral("upsertMessage_batch_mean_") + mode, batchMeans);
}

// Single writes under each journal setting, the one the store uses last,
// then the same writes indexed at once.
QCoro::Task<void> measureWrites(AppDatabase* database, DatabaseMessageStore* store)
{
    const std::vector<std::pair<QString, QStringList>> modes{
        {QStringLiteral("rollback_journal_full_sync"),
         {QStringLiteral("PRAGMA journal_mode = DELETE"), QStringLiteral("PRAGMA synchronous = FULL")}},
        {QStringLiteral("wal_full_sync"),
         {QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("PRAGMA synchronous = FULL")}},
        {QStringLiteral("wal_normal_sync"),
         {QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("PRAGMA synchronous = NORMAL")}},
    };
    for (const auto& [name, pragmas] : modes) {
        for (const auto& pragma : pragmas) {
            co_await database->execute(pragma);
        }
        co_await measureUpserts(database, store, 5, name, false);
    }
    co_await measureUpserts(database, store, 5, QStringLiteral("wal_normal_sync_indexed_at_once_old_way"), true);
}

QCoro::Task<qint64> unindexedCount(AppDatabase* database)
{
    const auto rows = co_await database->query(QStringLiteral(R"(SELECT count(*) FROM "message_search_unindexed")"));
    co_return rows.first().integer(0);
}

QCoro::Task<void> measureOpen(QString path, int runs)
{
    std::vector<double> millis;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto database = AppDatabase::open(kKey, path);
        DatabaseMessageStore store(database);
        co_await store.messagesFor(kAccounts.first(), 50);
        millis.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(QStringLiteral("open_and_first_messagesFor_50"), millis);
}

// A copy of the file as the release before the search index left it
// (schema version 2), for the upgrade figures.
QCoro::Task<void> writeVersionTwoCopy(QString from, QString to)
{
    if (!QFile::copy(from, to)) {
        throw DatabaseException(0, QStringLiteral("Could not copy %1 to %2.").arg(from, to));
    }
    auto database = AppDatabase::open(kKey, to, SearchIndexingPace::paused());
    co_await database->run([](SqlConnection& sql) {
        sql.exec(QStringLiteral(R"(DROP TABLE "message_search"; DROP TABLE "message_search_unindexed"; )"
                                R"(PRAGMA user_version = 2;)"));
    });
}

// The first open of a file from before the search index: it marks every
// message and answers at once; searches look at the unindexed messages
// themselves until the background has indexed them all. The old way built
// the whole index inside the open; its time is projected from the rate the
// background indexes at (it is the same work), since measuring it takes
// about ten minutes.
QCoro::Task<void> measureUpgrade(QString path, QString copy, int runs)
{
    co_await writeVersionTwoCopy(path, copy);
    auto database = AppDatabase::open(kKey, copy, SearchIndexingPace::paused());
    DatabaseMessageStore store(database);
    QElapsedTimer timer;
    timer.start();
    co_await store.messagesFor(kAccounts.first(), 50);
    report(QStringLiteral("upgrade_open_and_first_messagesFor_50"), {double(timer.nsecsElapsed()) / 1e6});
    const auto backlog = co_await unindexedCount(database.get());
    QTextStream(stdout) << "upgrade_unindexed_messages_count " << backlog << Qt::endl;

    using Once = std::function<QCoro::Task<double>(int)>;
    const auto searchRuns = std::max(3, runs / 5);
    for (const auto& [name, term] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("rare"), kRareTerm}, {QStringLiteral("common"), kCommonTerm},
             {QStringLiteral("no_match"), kMissingTerm}}) {
        const Once search = [store = &store, term](int) { return timed(store->searchMessages(kAccounts.first(), term)); };
        co_await measure(QStringLiteral("upgrade_backlog_searchMessages_") + name, searchRuns, search);
    }

    // Slices as the background runs them, back to back.
    constexpr int kSlices = 50;
    const SearchIndexingPace pace;
    std::vector<double> slices;
    timer.restart();
    for (int slice = 0; slice < kSlices; ++slice) {
        slices.push_back(co_await timed(database->run([pace](SqlConnection& sql) {
            return message_search_index::indexSome(sql, pace.sliceBudget);
        })));
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const auto indexed = backlog - co_await unindexedCount(database.get());
    report(QStringLiteral("upgrade_background_slice"), slices);
    QTextStream(stdout) << "upgrade_background_slice_longest " << *std::max_element(slices.begin(), slices.end())
                        << Qt::endl;
    QTextStream(stdout) << "upgrade_background_messages_per_second " << qRound(double(indexed) / seconds) << Qt::endl;
    QTextStream(stdout) << "upgrade_open_old_way_projected_seconds " << qRound(double(backlog) * seconds / double(indexed))
                        << Qt::endl;
}

// Requests that come while the background indexes a backlog: each waits for
// the rest of at most one slice.
QCoro::Task<void> measureRequestsDuringBackgroundIndexing(QString copy, int runs)
{
    auto database = AppDatabase::open(kKey, copy);
    DatabaseMessageStore store(database);
    co_await store.messagesFor(kAccounts.first(), 50);
    const auto before = co_await unindexedCount(database.get());
    std::vector<double> millis;
    std::mt19937 random(7);
    for (int run = 0; run < runs * 4; ++run) {
        // Pauses longer and shorter than the quiet period.
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 120)(random)));
        millis.push_back(co_await timed(store.messagesFor(kAccounts.at(run % kAccounts.size()), 50)));
    }
    report(QStringLiteral("backlog_messagesFor_50_while_background_indexes"), millis);
    QTextStream(stdout) << "backlog_messagesFor_50_while_background_indexes_longest "
                        << *std::max_element(millis.begin(), millis.end()) << Qt::endl;
    QTextStream(stdout) << "backlog_indexed_meanwhile_count " << before - co_await unindexedCount(database.get())
                        << Qt::endl;
}

QCoro::Task<int> runBench(Options options)
{
    try {
        QTemporaryDir temp;
        const auto path = options.file.isEmpty() ? QDir(temp.path()).filePath(QStringLiteral("mail.db")) : options.file;
        const bool existing = QFileInfo::exists(path);
        {
            // Indexed only where the benchmark says so, so that each figure
            // knows what is indexed.
            auto database = AppDatabase::open(kKey, path, SearchIndexingPace::paused());
            DatabaseMessageStore store(database);
            if (!existing) {
                for (const auto& account : kAccounts) {
                    co_await store.registerAccount(account, QStringLiteral("imap_smtp"));
                }
                co_await database->run(fill);
                QElapsedTimer timer;
                timer.start();
                co_await database->finishSearchIndex();
                QTextStream(stdout) << "search_index_build_100000_messages " << timer.elapsed() << Qt::endl;
            }
            co_await database->finishSearchIndex();
            for (const auto& statement : options.statements) {
                co_await database->execute(statement);
            }
            co_await measureQueries(&store, options.runs);
            co_await measureSearches(database.get(), &store, options.runs);
            co_await measureWrites(database.get(), &store);
            // The written headers go again, with their search rows, so a kept file stays as filled.
            co_await database->execute(QStringLiteral(R"(INSERT OR IGNORE INTO "message_search_unindexed" )"
                                                      R"(SELECT "rowid" FROM "messages" WHERE "remote_id" LIKE 'new-%')"));
            co_await database->execute(QStringLiteral(R"(DELETE FROM "messages" WHERE "remote_id" LIKE 'new-%')"));
            co_await database->finishSearchIndex();
        }
        co_await measureOpen(path, 5);
        const auto copy = QDir(temp.path()).filePath(QStringLiteral("upgraded.db"));
        co_await measureUpgrade(path, copy, options.runs);
        co_await measureRequestsDuringBackgroundIndexing(copy, options.runs);
        co_return 0;
    } catch (const OstrelException& error) {
        QTextStream(stderr) << error.text() << Qt::endl;
        co_return 1;
    }
}

} // namespace
} // namespace ostrel

int main(int argc, char** argv)
{
    // As the program does, so dates cost what they cost there.
    ostrel::readLocalTimeZoneOnce();
    QCoreApplication app(argc, argv);
    ostrel::Options options;
    const auto arguments = QCoreApplication::arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--file")) {
            options.file = arguments.at(i + 1);
        } else if (arguments.at(i) == QLatin1String("--sql")) {
            options.statements.append(arguments.at(i + 1));
        } else if (arguments.at(i) == QLatin1String("--runs")) {
            options.runs = arguments.at(i + 1).toInt();
        }
    }
    // Filling 100,000 messages takes a minute or two; a hung run fails instead of waiting.
    constexpr std::chrono::minutes kDeadline{30};
    try {
        return ostrel::runToCompletion(ostrel::runBench(options), kDeadline);
    } catch (const ostrel::TaskDeadlineExceeded& error) {
        QTextStream(stderr) << error.text() << Qt::endl;
        return 1;
    }
}
