#include "core/db/message_search_index.h"

#include "core/db/sql_connection.h"
#include "core/text/case_folding.h"

#include <QStringList>

namespace ostrel::message_search_index {
namespace {

constexpr int kTokenLength = 3;
// A long query needs only some of its pieces to narrow the search well; each
// piece costs one walk of the index.
constexpr int kMostTokensPerQuery = 12;

// Each text the search looks at, folded as the search folds the query.
const char* const kIndexedTexts = R"(ostrel_fold("messages"."from_address"), ostrel_fold("messages"."from_display"), )"
                                  R"(ostrel_fold("messages"."subject"), ostrel_fold("messages"."preview"), )"
                                  R"(ostrel_fold("message_bodies"."plain_text"))";

QString indexRowsFrom(const QString& where)
{
    return QStringLiteral(R"(INSERT OR REPLACE INTO "message_search" )"
                          R"(("rowid", "from_address", "from_display", "subject", "preview", "plain_text") )"
                          R"(SELECT "messages"."rowid", %1 FROM "messages" LEFT JOIN "message_bodies" )"
                          R"(ON "message_bodies"."message_id" = "messages"."id" %2)")
        .arg(QLatin1String(kIndexedTexts), where);
}

void deleteRows(SqlConnection& sql, const QString& selectRowids, const QString& key)
{
    // One delete per row: the index looks rows up by rowid only when it is
    // given one.
    for (const auto& row : sql.query(selectRowids, {key})) {
        sql.execute(QStringLiteral(R"(DELETE FROM "message_search" WHERE "rowid" = ?1)"), {row.integer(0)});
    }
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
}

void rebuild(SqlConnection& sql)
{
    sql.exec(QStringLiteral(R"(INSERT INTO "message_search" ("message_search") VALUES ('delete-all'))"));
    sql.execute(indexRowsFrom(QString()));
    // Filling the index leaves it in many pieces, and a query reads every
    // piece: merged into one, a search for a common word takes a few
    // milliseconds instead of tens. Later writes add small pieces that FTS5
    // merges as it goes.
    sql.exec(QStringLiteral(R"(INSERT INTO "message_search" ("message_search") VALUES ('optimize'))"));
}

void indexMessage(SqlConnection& sql, const QString& messageId)
{
    sql.execute(indexRowsFrom(QStringLiteral(R"(WHERE "messages"."id" = ?1)")), {messageId});
}

void unindexMessage(SqlConnection& sql, const QString& messageId)
{
    deleteRows(sql, QStringLiteral(R"(SELECT "rowid" FROM "messages" WHERE "id" = ?1)"), messageId);
}

bool canNarrow(const QString& foldedText)
{
    return foldedText.toUcs4().size() >= kTokenLength;
}

QString candidateRowids(int parameter)
{
    return QStringLiteral(R"(SELECT "rowid" FROM "message_search" WHERE "message_search" MATCH ?%1)").arg(parameter);
}

bool mayHold(SqlConnection& sql, const QString& foldedText)
{
    return !sql.query(candidateRowids(1) + QStringLiteral(" LIMIT 1"), {candidateQuery(foldedText)}).isEmpty();
}

} // namespace ostrel::message_search_index
