#include "features/mail/domain/sent_copy_payload.h"

#include "core/errors/ostrel_exception.h"
#include "features/mail/domain/pending_operation.h"

namespace ostrel {

QVariantMap sentCopyPayload(const QString& accountId, const SentCopy& copy)
{
    return QVariantMap{{payload_keys::account, accountId},
                       {payload_keys::rfcMessageId, copy.rfcMessageId},
                       {payload_keys::message, QString::fromLatin1(copy.content.toBase64())},
                       {payload_keys::sentAt, copy.sentAt.toUTC().toString(Qt::ISODate)}};
}

SentCopy sentCopyFromPayload(const QVariantMap& payload)
{
    const auto rfcMessageId = payload.value(payload_keys::rfcMessageId).toString();
    auto decoded = QByteArray::fromBase64Encoding(payload.value(payload_keys::message).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    const auto sentAt = QDateTime::fromString(payload.value(payload_keys::sentAt).toString(), Qt::ISODate);
    if (rfcMessageId.isEmpty() || !decoded || decoded.decoded.isEmpty() || !sentAt.isValid()) {
        throw OstrelException(QStringLiteral("The queued copy of a sent message is incomplete."));
    }
    return SentCopy{.rfcMessageId = rfcMessageId, .content = std::move(decoded.decoded), .sentAt = sentAt};
}

} // namespace ostrel
