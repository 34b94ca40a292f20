// DatabaseMessageStore: drafts and the outbox, in the drafts table; the
// fields beyond the table's columns (recipients, status, send time, the
// reason a send was refused) are one JSON object.

#include "features/mail/data/store/database_message_store.h"

#include "core/db/app_database.h"
#include "features/mail/data/store/draft_extras_codec.h"
#include "features/mail/data/store/message_columns.h"
#include "features/mail/domain/draft_delivery_statuses.h"

namespace ostrel {

using message_columns::epochSeconds;

namespace {

// The columns draftFrom() reads, in its order.
const QString kDraftSelect = QStringLiteral(
    R"(SELECT "id", "account_id", "recipients_json", "subject", "body", "in_reply_to", "updated_at" FROM "drafts" )");

LocalDraft draftFrom(const SqlRow& row)
{
    LocalDraft draft{
        .id = row.text(0),
        .accountId = row.text(1),
        .subject = row.optionalText(3),
        .body = row.optionalText(4).value_or(QString()),
        .inReplyTo = row.optionalText(5),
        .updatedAt = QDateTime::fromSecsSinceEpoch(row.integer(6)),
    };
    return decodeDraftExtras(std::move(draft), row.text(2));
}

SqlUpsert draftRow(const LocalDraft& draft)
{
    return SqlUpsert(QStringLiteral("drafts"))
        .key(QStringLiteral("id"), draft.id)
        .set(QStringLiteral("account_id"), draft.accountId)
        .set(QStringLiteral("recipients_json"), encodeDraftExtras(draft))
        .set(QStringLiteral("subject"), sqlValueOf(draft.subject))
        .set(QStringLiteral("body"), draft.body)
        .set(QStringLiteral("in_reply_to"), sqlValueOf(draft.inReplyTo))
        .set(QStringLiteral("updated_at"), epochSeconds(draft.updatedAt));
}

std::optional<LocalDraft> storedDraft(SqlConnection& sql, const QString& draftId)
{
    const auto rows = sql.query(kDraftSelect + QStringLiteral(R"(WHERE "id" = ?1)"), {draftId});
    return rows.isEmpty() ? std::nullopt : std::optional(draftFrom(rows.first()));
}

bool wentOut(SqlConnection& sql, const LocalDraft& draft)
{
    return !sql.query(QStringLiteral(R"(SELECT 1 FROM "messages" WHERE "id" = ?1)"),
                      {messageKey(draft.accountId, sentCopyRemoteId(draft.id))})
                .isEmpty();
}

} // namespace

QCoro::Task<void> DatabaseMessageStore::saveDraft(LocalDraft draft)
{
    return m_database->upsert(draftRow(draft));
}

QCoro::Task<bool> DatabaseMessageStore::replaceDraft(LocalDraft draft, QString whenStatus)
{
    return m_database->transaction([draft, whenStatus](SqlConnection& sql) {
        const auto stored = storedDraft(sql, draft.id);
        if (!stored || stored->status != whenStatus) {
            return false;
        }
        sql.upsert(draftRow(draft));
        return true;
    });
}

QCoro::Task<bool> DatabaseMessageStore::saveDraftUnlessSent(LocalDraft draft)
{
    return m_database->transaction([draft](SqlConnection& sql) {
        const auto stored = storedDraft(sql, draft.id);
        if ((stored && stored->status == draft_statuses::sending) || wentOut(sql, draft)) {
            return false;
        }
        sql.upsert(draftRow(draft));
        return true;
    });
}

QCoro::Task<std::optional<LocalDraft>> DatabaseMessageStore::claimForSending(QString accountId, QString draftId,
                                                                            QDateTime now)
{
    return m_database->durableTransaction([accountId, draftId, now](SqlConnection& sql) -> std::optional<LocalDraft> {
        const auto stored = storedDraft(sql, draftId);
        if (!stored || stored->accountId != accountId || !isClaimable(*stored, now) || wentOut(sql, *stored)) {
            return std::nullopt;
        }
        auto claimed = stored->withStatus(draft_statuses::sending, now);
        sql.upsert(draftRow(claimed));
        return claimed;
    });
}

QCoro::Task<void> DatabaseMessageStore::deleteDraft(QString accountId, QString draftId)
{
    return m_database->run([accountId, draftId](SqlConnection& sql) {
        sql.execute(QStringLiteral(R"(DELETE FROM "drafts" WHERE "account_id" = ?1 AND "id" = ?2)"),
                    {accountId, draftId});
    });
}

QCoro::Task<QList<LocalDraft>> DatabaseMessageStore::draftsFor(QString accountId, std::optional<QString> status)
{
    return m_database->run([accountId, status](SqlConnection& sql) {
        const auto rows = sql.query(
            kDraftSelect + QStringLiteral(R"(WHERE "account_id" = ?1 ORDER BY "updated_at" DESC)"), {accountId});
        QList<LocalDraft> drafts;
        for (const auto& row : rows) {
            auto draft = draftFrom(row);
            if (!status || draft.status == *status) {
                drafts.append(std::move(draft));
            }
        }
        return drafts;
    });
}

} // namespace ostrel
