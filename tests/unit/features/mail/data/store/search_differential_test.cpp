// The database store's search, which narrows with its index and then checks
// each candidate, must answer every query exactly as the in-memory store's
// plain comparison does, however much of the mail the index has caught up
// with. Over generated mail with non-ASCII letters, quotes and LIKE's
// wildcards, later changed in part (headers stored again, bodies replaced,
// messages removed and added), a fixed table of generated queries is put to
// both stores and every result list compared.

#include "features/mail/data/store/database_message_store.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "support/await.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ostrel {
namespace {

using testing::await;

const QStringList kAccounts {QStringLiteral("ann@example.com"), QStringLiteral("bob@example.org")};

// Words of several scripts, letters that fold in more than one way, quotes
// and the two LIKE wildcards.
const QStringList kWords {
    QStringLiteral("project"),
    QStringLiteral("report"),
    QStringLiteral("meeting"),
    QStringLiteral("zanzibar"),
    QStringLiteral("Ärger"),
    QStringLiteral("ärgerlich"),
    QStringLiteral("Büro"),
    QStringLiteral("Straße"),
    QStringLiteral("Иван"),
    QStringLiteral("Петрова"),
    QStringLiteral("письмо"),
    QStringLiteral("ΟΔΟΣ"),
    QStringLiteral("οδός"),
    QStringLiteral("İstanbul"),
    QStringLiteral("Café"),
    QStringLiteral("naïve"),
    // Letters outside ASCII that fold into it: the Kelvin sign and the long s.
    QStringLiteral("\u212Aelvin"),
    QStringLiteral("\u017Ftreet"),
    QStringLiteral("日本語"),
    QStringLiteral("メール"),
    QStringLiteral("😀ok"),
    QStringLiteral("50%"),
    QStringLiteral("a_b"),
    QStringLiteral("it's"),
    QStringLiteral("\"quoted\""),
    QStringLiteral("O'Brien"),
    QStringLiteral("x"),
    QStringLiteral("ab"),
    QStringLiteral("c-3po"),
    QStringLiteral("AND"),
    QStringLiteral("NEAR"),
    QStringLiteral("*star"),
    QStringLiteral("^caret"),
    QStringLiteral("(paren)"),
};

class Generator {
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }

    // The word in one of the cases a person might type it.
    QString anyCase(const QString& text)
    {
        switch (below(4)) {
        case 0:
            return text.toUpper();
        case 1:
            return text.toLower();
        case 2:
            return text.left(1).toUpper() + text.mid(1);
        default:
            return text;
        }
    }

    QString words(int least, int most)
    {
        QStringList chosen;
        for (int n = least + below(most - least + 1); n > 0; --n) {
            chosen.append(anyCase(kWords.at(below(int(kWords.size())))));
        }
        return chosen.join(QLatin1Char(' '));
    }

    // A piece of the text that does not cut a character in half.
    QString pieceOf(const QString& text)
    {
        const auto characters = text.toUcs4();
        if (characters.isEmpty()) {
            return QString();
        }
        const int start = below(int(characters.size()));
        const int length = 1 + below(std::min(12, int(characters.size()) - start));
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData() + start), length);
    }

private:
    std::mt19937 m_random;
};

struct Mail {
    QList<StoredMessage> messages;
    QHash<QString, QString> bodies; // message key → plain text
    QHash<QString, QString> folders;
};

Mail generateMail(Generator& generator)
{
    Mail mail;
    const QDateTime first(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 0; i < 400; ++i) {
        const auto& account = kAccounts.at(i % kAccounts.size());
        const int stateRoll = generator.below(10);
        StoredMessage message {
            .accountId = account,
            .remoteId = QStringLiteral("m%1").arg(i),
            .fromAddress = generator.words(1, 1).toLower() + QStringLiteral("@example.com"),
            .fromDisplay = generator.chance(80) ? std::optional(generator.words(1, 2)) : std::nullopt,
            .subject = generator.chance(90) ? std::optional(generator.words(2, 5)) : std::nullopt,
            .preview = generator.chance(90) ? std::optional(generator.words(5, 20)) : std::nullopt,
            // Distinct dates, so that "newest first" names one order; one
            // undated message per account sorts last.
            .sentAt = i < 2 ? std::nullopt : std::optional(first.addSecs(qint64(i) * 7919 % 400 * 3600 + i)),
            .screeningState = stateRoll < 7 ? screening_states::accepted
                                            : (stateRoll < 9 ? screening_states::pending : screening_states::blocked),
        };
        if (generator.chance(40)) {
            mail.bodies.insert(message.key(), generator.words(5, 30));
        }
        if (generator.chance(30)) {
            mail.folders.insert(message.key(), generator.chance(50) ? folders::archive : folders::trash);
        }
        mail.messages.append(message);
    }
    return mail;
}

// Changes to stored mail: headers stored again with other texts (and
// perhaps another screening state), bodies replaced, messages removed, new
// messages with and without bodies.
struct Changes {
    QList<StoredMessage> headers;
    QHash<QString, QString> bodies; // message key → new plain text
    QList<StoredMessage> removed;
    QStringList replacedTexts;      // what the changed messages held before
};

Changes generateChanges(Generator& generator, const Mail& mail)
{
    Changes changes;
    for (const auto& message : mail.messages) {
        const int roll = generator.below(100);
        if (roll < 20) {
            auto changed = message;
            changed.subject = generator.words(2, 5);
            changed.preview = generator.chance(80) ? std::optional(generator.words(5, 20)) : std::nullopt;
            changed.fromDisplay = generator.words(1, 2);
            if (generator.chance(30)) {
                changed.screeningState = generator.chance(50) ? screening_states::accepted : screening_states::blocked;
            }
            changes.replacedTexts.append({message.subject.value_or(QString()), message.preview.value_or(QString()),
                message.fromDisplay.value_or(QString())});
            changes.headers.append(changed);
        } else if (roll < 30) {
            changes.replacedTexts.append(mail.bodies.value(message.key()));
            changes.bodies.insert(message.key(), generator.words(5, 30));
        } else if (roll < 38) {
            changes.replacedTexts.append({message.subject.value_or(QString()), mail.bodies.value(message.key())});
            changes.removed.append(message);
        }
    }
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < 60; ++i) {
        StoredMessage added {
            .accountId = kAccounts.at(i % kAccounts.size()),
            .remoteId = QStringLiteral("added%1").arg(i),
            .fromAddress = generator.words(1, 1).toLower() + QStringLiteral("@example.net"),
            .subject = generator.words(2, 5),
            .preview = generator.words(5, 20),
            .sentAt = first.addSecs(qint64(i) * 3607),
            .screeningState = screening_states::accepted,
        };
        if (generator.chance(50)) {
            changes.bodies.insert(added.key(), generator.words(5, 30));
        }
        changes.headers.append(added);
    }
    return changes;
}

QCoro::Task<void> applyChanges(MessageStore& store, const Changes& changes)
{
    for (const auto& header : changes.headers) {
        co_await store.upsertMessage(header);
    }
    for (auto body = changes.bodies.cbegin(); body != changes.bodies.cend(); ++body) {
        const auto accountId = body.key().section(QLatin1Char('/'), 0, 0);
        const auto remoteId = body.key().section(QLatin1Char('/'), 1);
        co_await store.saveBody(accountId, remoteId, body.value());
    }
    for (const auto& message : changes.removed) {
        co_await store.removeMessage(message.accountId, message.remoteId);
    }
}

// The mail as it is after the changes, for the queries.
Mail changedMail(Mail mail, const Changes& changes)
{
    for (const auto& header : changes.headers) {
        const auto stored = std::find_if(mail.messages.begin(), mail.messages.end(),
            [&](const StoredMessage& message) { return message.key() == header.key(); });
        if (stored == mail.messages.end()) {
            mail.messages.append(header);
        } else {
            *stored = header;
        }
    }
    for (auto body = changes.bodies.cbegin(); body != changes.bodies.cend(); ++body) {
        mail.bodies.insert(body.key(), body.value());
    }
    for (const auto& removed : changes.removed) {
        mail.messages.removeIf([&](const StoredMessage& message) { return message.key() == removed.key(); });
        mail.bodies.remove(removed.key());
    }
    return mail;
}

QCoro::Task<void> storeMail(MessageStore& store, const Mail& mail)
{
    for (const auto& account : kAccounts) {
        co_await store.registerAccount(account, provider_types::imapSmtp);
    }
    for (const auto& message : mail.messages) {
        co_await store.upsertMessage(message);
        if (mail.bodies.contains(message.key())) {
            co_await store.saveBody(message.accountId, message.remoteId, mail.bodies.value(message.key()));
        }
        if (mail.folders.contains(message.key())) {
            co_await store.setFolder(message.accountId, message.remoteId, mail.folders.value(message.key()));
        }
    }
}

QStringList queries(Generator& generator, const Mail& mail, const QStringList& replacedTexts)
{
    QStringList queries;
    // Pieces of texts that were replaced or removed: an index row not yet
    // brought up to date still holds them.
    for (int i = 0; i < 200; ++i) {
        queries.append(generator.anyCase(generator.pieceOf(replacedTexts.at(generator.below(int(replacedTexts.size()))))));
    }
    // Pieces of stored texts, in any case, some with spaces around them.
    for (int i = 0; i < 600; ++i) {
        const auto& message = mail.messages.at(generator.below(int(mail.messages.size())));
        const QStringList texts {message.fromAddress, message.fromDisplay.value_or(QString()),
            message.subject.value_or(QString()), message.preview.value_or(QString()), mail.bodies.value(message.key())};
        auto piece = generator.anyCase(generator.pieceOf(texts.at(generator.below(int(texts.size())))));
        queries.append(generator.chance(20) ? QStringLiteral("  ") + piece + QLatin1Char(' ') : piece);
    }
    // Whole words and pairs of words.
    for (int i = 0; i < 200; ++i) {
        queries.append(generator.words(1, 2));
    }
    // One and two characters.
    for (int i = 0; i < 150; ++i) {
        queries.append(generator.anyCase(generator.pieceOf(kWords.at(generator.below(int(kWords.size())))).left(2)));
    }
    // Text that matches nothing, alone or next to a word.
    for (int i = 0; i < 60; ++i) {
        const auto nothing = QStringLiteral("qxz%1").arg(generator.below(1000));
        queries.append(generator.chance(50) ? nothing : generator.words(1, 1) + nothing);
    }
    // Wildcards, quotes and FTS query syntax on their own.
    for (const char* special : {"%", "_", "%%", "_%_", "50%", "a_b", "%ab", "_b", "'", "\"", "\"\"", "it's", "\"quoted",
             "o'brien", "*", "^", "(", "and", "near", " ", "", "ärger_", "иван%", "%50"}) {
        queries.append(QString::fromUtf8(special));
    }
    return queries;
}

QStringList idsOf(const QList<StoredMessage>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.remoteId);
    }
    return ids;
}

// The database store reads "%" and "_" as spaces; the in-memory store takes
// them as they are, so it is asked for what the database store looks for.
QString withWildcardsAsSpaces(QString query)
{
    return query.replace(QLatin1Char('%'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// How far the search index has caught up with the stored mail when the
// queries come.
enum class Indexed {
    // Nothing: every message is looked at as a scan would (right after an
    // upgrade).
    nothing,
    // The first mail, not the changes: index rows that no longer match their
    // message, rows of removed messages, new messages without rows.
    allButTheChanges,
    everything,
};

class SearchDifferential : public ::testing::TestWithParam<Indexed> {};

TEST_P(SearchDifferential, EveryGeneratedQueryFindsWhatThePlainComparisonFinds)
{
    Generator generator(20260315);
    const auto mail = generateMail(generator);
    const auto changes = generateChanges(generator, mail);
    testing::TempDatabase temp;
    // Indexed only where the test says so.
    const auto handle = AppDatabase::open(testing::kTestKey, temp.path(), SearchIndexingPace::paused());
    DatabaseMessageStore database(handle);
    InMemoryMessageStore memory;
    await(storeMail(database, mail));
    await(storeMail(memory, mail));
    if (GetParam() == Indexed::allButTheChanges) {
        await(handle->finishSearchIndex());
    }
    await(applyChanges(database, changes));
    await(applyChanges(memory, changes));
    if (GetParam() == Indexed::everything) {
        await(handle->finishSearchIndex());
    }
    const auto unindexed = await(handle->query(QStringLiteral(R"(SELECT count(*) FROM "message_search_unindexed")")))
                               .first()
                               .integer(0);
    EXPECT_EQ(unindexed == 0, GetParam() == Indexed::everything) << unindexed << " messages unindexed";

    const auto table = queries(generator, changedMail(mail, changes), changes.replacedTexts);
    ASSERT_GE(table.size(), 1000);
    int nonEmpty = 0;
    int full = 0;
    for (const auto& query : table) {
        for (const auto& account : kAccounts) {
            const auto expected = idsOf(await(memory.searchMessages(account, withWildcardsAsSpaces(query))));
            const auto actual = idsOf(await(database.searchMessages(account, query)));
            ASSERT_EQ(actual, expected) << "query \"" << query.toStdString() << "\" in " << account.toStdString();
            nonEmpty += expected.isEmpty() ? 0 : 1;
            full += expected.size() == 50 ? 1 : 0;
        }
    }
    // The table reaches both ends: queries that find nothing, and queries
    // cut off at fifty.
    EXPECT_GT(nonEmpty, int(table.size()) / 2);
    EXPECT_GT(full, 20);
}

INSTANTIATE_TEST_SUITE_P(Indexed, SearchDifferential,
    ::testing::Values(Indexed::nothing, Indexed::allButTheChanges, Indexed::everything), [](const auto& info) {
        switch (info.param) {
        case Indexed::nothing:
            return std::string("Nothing");
        case Indexed::allButTheChanges:
            return std::string("AllButTheChanges");
        case Indexed::everything:
            return std::string("Everything");
        }
        return std::string();
    });

} // namespace
} // namespace ostrel
