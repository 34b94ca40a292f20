// The database store's search, which narrows with its index and then checks
// each candidate, must answer every query exactly as the in-memory store's
// plain comparison does. Over generated mail with non-ASCII letters, quotes
// and LIKE's wildcards, a fixed table of generated queries is put to both
// stores and every result list compared.

#include "features/mail/data/store/database_message_store.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "support/await.h"
#include "unit/db/temp_database.h"

#include <gtest/gtest.h>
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

QStringList queries(Generator& generator, const Mail& mail)
{
    QStringList queries;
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

TEST(SearchDifferential, EveryGeneratedQueryFindsWhatThePlainComparisonFinds)
{
    Generator generator(20260315);
    const auto mail = generateMail(generator);
    testing::TempDatabase temp;
    DatabaseMessageStore database(temp.open());
    InMemoryMessageStore memory;
    await(storeMail(database, mail));
    await(storeMail(memory, mail));

    const auto table = queries(generator, mail);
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

} // namespace
} // namespace ostrel
