#include "features/mail/data/store/message_columns.h"

#include <QStringList>

namespace ostrel::message_columns {

QString selectList()
{
    static const QStringList columns{
        QStringLiteral("account_id"), QStringLiteral("remote_id"),    QStringLiteral("thread_id"),
        QStringLiteral("from_address"), QStringLiteral("from_display"), QStringLiteral("subject"),
        QStringLiteral("preview"),     QStringLiteral("sent_at"),      QStringLiteral("is_read"),
        QStringLiteral("is_flagged"),  QStringLiteral("rfc_message_id"), QStringLiteral("screening_state"),
    };
    QStringList qualified;
    for (const auto& column : columns) {
        qualified.append(QStringLiteral("\"messages\".\"%1\"").arg(column));
    }
    return qualified.join(QLatin1String(", "));
}

StoredMessage messageFrom(const SqlRow& row)
{
    return StoredMessage{
        .accountId = row.text(0),
        .remoteId = row.text(1),
        .threadId = row.optionalText(2),
        .fromAddress = row.text(3),
        .fromDisplay = row.optionalText(4),
        .subject = row.optionalText(5),
        .preview = row.optionalText(6),
        .sentAt = localDateTime(row.optionalInteger(7)),
        .isRead = row.integer(8) != 0,
        .isStarred = row.integer(9) != 0,
        .rfcMessageId = row.optionalText(10),
        .screeningState = row.optionalText(11).value_or(screening_states::pending),
    };
}

SqlValue epochSeconds(const std::optional<QDateTime>& dateTime)
{
    return dateTime ? SqlValue(dateTime->toSecsSinceEpoch()) : sqlNull();
}

std::optional<QDateTime> localDateTime(const std::optional<qint64>& epochSeconds)
{
    if (!epochSeconds) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(*epochSeconds);
}

} // namespace ostrel::message_columns
