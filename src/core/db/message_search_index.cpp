#include "core/db/message_search_index.h"

#include "core/db/sql_connection.h"
#include "core/text/case_folding.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>

namespace ostrel::message_search_index {
namespace {

constexpr int kTokenLength = 3;
// Each piece of the query costs one walk of that piece's list of messages,
// which for a common piece is long; three pieces spread over the query
// narrow the search about as well as all of them (the candidates are
// checked exactly anyway) at a fraction of the cost.
constexpr int kMostTokensPerQuery = 3;

// Each text the search looks at, folded as the search folds the query.
const char* const kIndexedTexts = R"(ostrel_fold("messages"."from_address"), ostrel_fold("messages"."from_display"), )"
                                  R"(ostrel_fold("messages"."subject"), ostrel_fold("messages"."preview"), )"
                                  R"(ostrel_fold("message_bodies"."plain_text"))";

// Messages indexed per statement: enough to spread each statement's cost
// over several messages, few enough that a slice ends close to its budget.
constexpr int kMessagesPerStep = 4;

const char* const kUnindexed = "message_search_unindexed";

// Indexes and unmarks the first marked messages (at most kMessagesPerStep);
// returns how many marks it took.
int indexStep(SqlConnection& sql)
{
    const auto marks = sql.query(QStringLiteral(R"(SELECT "message_rowid" FROM "%1" ORDER BY "message_rowid" LIMIT ?1)")
                                     .arg(QLatin1String(kUnindexed)),
        {qint64(kMessagesPerStep)});
    if (marks.isEmpty()) {
        return 0;
    }
    const SqlParams last {marks.last().integer(0)};
    // One delete per row: the index looks rows up by rowid only when it is
    // given one. A message that is gone keeps no row; one that is there
    // gets a fresh row below.
    for (const auto& mark : marks) {
        sql.execute(QStringLiteral(R"(DELETE FROM "message_search" WHERE "rowid" = ?1)"), {mark.integer(0)});
    }
    sql.execute(QStringLiteral(R"(INSERT INTO "message_search" )"
                               R"(("rowid", "from_address", "from_display", "subject", "preview", "plain_text") )"
                               R"(SELECT "messages"."rowid", %1 FROM "messages" LEFT JOIN "message_bodies" )"
                               R"(ON "message_bodies"."message_id" = "messages"."id" WHERE "messages"."rowid" IN )"
                               R"((SELECT "message_rowid" FROM "%2" WHERE "message_rowid" <= ?1))")
                    .arg(QLatin1String(kIndexedTexts), QLatin1String(kUnindexed)),
        last);
    sql.execute(QStringLiteral(R"(DELETE FROM "%1" WHERE "message_rowid" <= ?1)").arg(QLatin1String(kUnindexed)), last);
    return int(marks.size());
}

void markRowsOf(SqlConnection& sql, const QString& where, const SqlParams& params)
{
    sql.execute(QStringLiteral(R"(INSERT OR IGNORE INTO "%1" ("message_rowid") SELECT "rowid" FROM "messages" %2)")
                    .arg(QLatin1String(kUnindexed), where),
        params);
}

} // namespace

// The text's three-character pieces, each once, as an FTS5 query that asks
// for all of them; every piece is a quoted string, so no character of the
// text is read as query syntax.
QString candidateQuery(const QString& foldedText)
{
    const auto characters = foldedText.toUcs4();
    QStringList tokens;
    for (qsizetype start = 0; start + kTokenLength <= characters.size(); ++start) {
        const auto token
            = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData() + start), kTokenLength);
        if (!tokens.contains(token)) {
            tokens.append(token);
        }
    }
    // Spread the kept pieces over the whole text.
    QStringList kept;
    const auto step = std::max<qsizetype>(1, (tokens.size() + kMostTokensPerQuery - 1) / kMostTokensPerQuery);
    for (qsizetype i = 0; i < tokens.size(); i += step) {
        kept.append(QLatin1Char('"') + QString(tokens.at(i)).replace(QLatin1Char('"'), QLatin1String("\"\""))
            + QLatin1Char('"'));
    }
    return kept.join(QLatin1String(" AND "));
}

void prepareConnection(SqlConnection& sql)
{
    sql.defineTextFunction("ostrel_fold", foldCase);
}

void create(SqlConnection& sql)
{
    // Folded text is indexed as it is (case_sensitive 1): the folding is
    // foldCase's, the same for the index, the query and the exact check.
    sql.exec(QStringLiteral(R"(CREATE VIRTUAL TABLE IF NOT EXISTS "message_search" USING fts5()"
                            R"("from_address", "from_display", "subject", "preview", "plain_text", )"
                            R"(tokenize = 'trigram case_sensitive 1', content = '', contentless_delete = 1, )"
                            R"(detail = none))"));
    createUnindexedMarks(sql);
}

void createUnindexedMarks(SqlConnection& sql)
{
    sql.exec(QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "%1" ("message_rowid" INTEGER PRIMARY KEY))")
                 .arg(QLatin1String(kUnindexed)));
}

void markEverythingUnindexed(SqlConnection& sql)
{
    markRowsOf(sql, QString(), {});
}

void markUnindexed(SqlConnection& sql, const QString& messageId)
{
    markRowsOf(sql, QStringLiteral(R"(WHERE "id" = ?1)"), {messageId});
}

void markAccountUnindexed(SqlConnection& sql, const QString& accountId)
{
    markRowsOf(sql, QStringLiteral(R"(WHERE "account_id" = ?1)"), {accountId});
}

bool indexSome(SqlConnection& sql, std::chrono::nanoseconds budget)
{
    return sql.inTransaction([budget](SqlConnection& tx) {
        QElapsedTimer spent;
        spent.start();
        while (indexStep(tx) == kMessagesPerStep) {
            if (std::chrono::nanoseconds(spent.nsecsElapsed()) >= budget) {
                return true;
            }
        }
        return false;
    });
}

bool canNarrow(const QString& foldedText)
{
    return foldedText.toUcs4().size() >= kTokenLength;
}

QString candidateRowids(int parameter)
{
    return QStringLiteral(R"(SELECT "rowid" FROM "message_search" WHERE "message_search" MATCH ?%1 )"
                          R"(UNION ALL SELECT "message_rowid" FROM "%2")")
        .arg(parameter)
        .arg(QLatin1String(kUnindexed));
}

bool mayHold(SqlConnection& sql, const QString& foldedText)
{
    return !sql.query(
                   QStringLiteral("SELECT 1 FROM (%1) LIMIT 1").arg(candidateRowids(1)), {candidateQuery(foldedText)})
                .isEmpty();
}

} // namespace ostrel::message_search_index
