#include "features/mail/domain/reply_builder.h"

#include <QRegularExpression>

namespace ostrel {
namespace {

QString prefixedSubject(const std::optional<QString>& subject, const QRegularExpression& chain, const QString& prefix)
{
    auto rest = subject.value_or(QString());
    rest.remove(chain);
    return (prefix + rest.trimmed()).trimmed();
}

QString sourceBody(const std::optional<MailMessage>& full, const StoredMessage& header)
{
    if (full && full->plainText && !full->plainText->trimmed().isEmpty()) {
        return *full->plainText;
    }
    return header.preview.value_or(QString());
}

// The recipients of a reply-all taken from one list of the source: everyone
// but the user and the sender, who is put first in To separately.
QStringList othersOf(const QStringList& addresses, const QString& ownAddress, const QString& senderAddress)
{
    const auto own = ownAddress.toLower();
    const auto sender = senderAddress.toLower();
    QStringList others;
    for (const auto& address : addresses) {
        const auto lowered = address.toLower();
        if (lowered != own && lowered != sender) {
            others.append(lowered);
        }
    }
    return others;
}

} // namespace

QString replySubject(const std::optional<QString>& subject)
{
    static const QRegularExpression chain(QStringLiteral(R"(^(\s*(re|aw)\s*:\s*)+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return prefixedSubject(subject, chain, QStringLiteral("Re: "));
}

QString forwardSubject(const std::optional<QString>& subject)
{
    static const QRegularExpression chain(QStringLiteral(R"(^(\s*(fwd?|wg)\s*:\s*)+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return prefixedSubject(subject, chain, QStringLiteral("Fwd: "));
}

QString senderPhrase(const QString& address, const std::optional<QString>& displayName)
{
    if (displayName && !displayName->isEmpty()) {
        return *displayName + QStringLiteral(" <") + address + QLatin1Char('>');
    }
    return address;
}

QString datePhrase(const std::optional<QDateTime>& date)
{
    if (!date) {
        return QStringLiteral("an earlier date");
    }
    const auto local = date->toLocalTime();
    const auto day = local.date();
    const auto time = local.time();
    return QStringLiteral("%1-%2-%3 at %4:%5")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString quotePlain(const QString& address, const std::optional<QString>& displayName,
                   const std::optional<QDateTime>& date, const QString& body)
{
    auto lines = body.split(QLatin1Char('\n'));
    for (auto& line : lines) {
        line.prepend(QStringLiteral("> "));
    }
    return QStringLiteral("On ") + datePhrase(date) + QStringLiteral(", ") + senderPhrase(address, displayName)
        + QStringLiteral(" wrote:\n") + lines.join(QLatin1Char('\n'));
}

QString forwardBlockPlain(const QString& address, const std::optional<QString>& displayName,
                          const std::optional<QDateTime>& date, const std::optional<QString>& subject,
                          const QString& body)
{
    QStringList lines{
        QStringLiteral("---------- Forwarded message ----------"),
        QStringLiteral("From: ") + senderPhrase(address, displayName),
        QStringLiteral("Date: ") + datePhrase(date),
    };
    if (subject) {
        lines.append(QStringLiteral("Subject: ") + *subject);
    }
    lines.append(QString());
    lines.append(body);
    return lines.join(QLatin1Char('\n'));
}

ReplySeed buildReplySeed(const std::optional<MailMessage>& full, DraftKind kind, const StoredMessage& header,
                         const QString& ownAddress)
{
    const bool forward = kind == DraftKind::forward;
    const auto body = sourceBody(full, header);

    ReplySeed seed{.kind = kind,
                   .accountId = header.accountId,
                   .subject = forward ? forwardSubject(header.subject) : replySubject(header.subject),
                   .quoted = forward
                       ? forwardBlockPlain(header.fromAddress, header.fromDisplay, header.sentAt, header.subject, body)
                       : quotePlain(header.fromAddress, header.fromDisplay, header.sentAt, body),
                   .inReplyTo = header.remoteId,
                   .threadRemoteId = header.threadId,
                   .forwardOf = forward ? std::optional(header.remoteId) : std::nullopt};

    if (kind == DraftKind::reply) {
        seed.to = {header.fromAddress};
    } else if (kind == DraftKind::replyAll) {
        seed.to = QStringList{header.fromAddress};
        if (full) {
            seed.to += othersOf(full->to, ownAddress, header.fromAddress);
            seed.cc = othersOf(full->cc, ownAddress, header.fromAddress);
        }
    }
    if (full) {
        seed.rfcInReplyTo = full->rfcMessageId;
        seed.rfcReferences = full->references;
        if (full->rfcMessageId) {
            seed.rfcReferences.append(*full->rfcMessageId);
        }
    }
    return seed;
}

} // namespace ostrel
