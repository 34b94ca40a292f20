#include "features/mail/data/store/message_search_query.h"

#include "core/db/message_search_index.h"
#include "core/db/sql_connection.h"
#include "core/text/case_folding.h"
#include "features/mail/data/store/message_columns.h"
#include "features/mail/domain/mail_vocabulary.h"

#include <array>

namespace ostrel::message_search_query {
namespace {

// The texts a search looks at: message_columns' sender address, sender
// name, subject and preview, then the body's plain text after them.
constexpr std::array<int, 5> kSearchedColumns {3, 4, 5, 6, 12};

bool holdsText(const SqlRow& row, const QString& foldedText)
{
    for (const auto column : kSearchedColumns) {
        const auto text = row.optionalText(column);
        if (text && foldedTextHolds(*text, foldedText)) {
            return true;
        }
    }
    return false;
}

} // namespace

QList<StoredMessage> find(SqlConnection& sql, const QString& accountId, const QString& foldedText, int limit)
{
    // One walk over the account's accepted messages newest first, along the
    // index on (account, screening state, sent_at), narrowed by the search
    // index (and its list of messages not indexed yet) when the text is long
    // enough: a message's texts are read only when its rowid passes.
    auto walk = QStringLiteral(R"(SELECT %1, "message_bodies"."plain_text" FROM "messages" LEFT JOIN "message_bodies" )"
                               R"(ON "message_bodies"."message_id" = "messages"."id" )"
                               R"(WHERE "messages"."account_id" = ?1 AND "messages"."screening_state" = ?2)")
                    .arg(message_columns::selectList());
    SqlParams params {accountId, screening_states::accepted};
    if (message_search_index::canNarrow(foldedText)) {
        if (!message_search_index::mayHold(sql, foldedText)) {
            return {};
        }
        walk += QStringLiteral(R"( AND "messages"."rowid" IN (%1))").arg(message_search_index::candidateRowids(3));
        params.append(message_search_index::candidateQuery(foldedText));
    }
    walk += QStringLiteral(R"( ORDER BY "messages"."sent_at" DESC)");

    QList<StoredMessage> found;
    sql.forEach(walk, params, [&](const SqlRow& row) {
        if (holdsText(row, foldedText)) {
            // Search results never carry the Message-ID.
            auto message = message_columns::messageFrom(row);
            message.rfcMessageId.reset();
            found.append(std::move(message));
        }
        return found.size() < limit;
    });
    return found;
}

} // namespace ostrel::message_search_query
