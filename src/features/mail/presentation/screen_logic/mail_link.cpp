#include "features/mail/presentation/screen_logic/mail_link.h"

#include "core/html/html_sanitizer.h"
#include "core/text/invisible_characters.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace ostrel {
namespace {

const QString kMailto = QStringLiteral("mailto");

QString domainOfAddress(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QString() : address.mid(at + 1);
}

QString targetHostOf(const QUrl& target)
{
    if (target.scheme().compare(kMailto, Qt::CaseInsensitive) == 0) {
        return domainOfAddress(target.path().split(QLatin1Char(',')).value(0).trimmed());
    }
    return target.host();
}

// Hosts compared in their ASCII form, case and a leading "www." aside:
// "Bank.example" and "www.bank.example" are the same site to a reader.
QString comparableHost(const QString& host)
{
    QString ascii = QString::fromLatin1(QUrl::toAce(host.trimmed().toLower())).toLower();
    if (ascii.endsWith(QLatin1Char('.'))) {
        ascii.chop(1);
    }
    if (ascii.startsWith(QStringLiteral("www."))) {
        ascii.remove(0, 4);
    }
    return ascii;
}

QStringList addressesOf(const QString& list)
{
    QStringList addresses;
    for (const QString& address : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!address.trimmed().isEmpty()) {
            addresses << address.trimmed();
        }
    }
    return addresses;
}

} // namespace

QString hostNamedBy(const QString& shownText)
{
    const QString text = withoutInvisibleCharacters(shownText).trimmed();
    static const QRegularExpression kEmail(
        QStringLiteral("^(?:mailto:)?[^@\\s/]+@([^@\\s/?#]+)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kWebAddress(
        QStringLiteral("^https?://[^\\s]+$"), QRegularExpression::CaseInsensitiveOption);
    // A bare host with an alphabetic top-level domain, maybe with a port and path.
    static const QRegularExpression kBareHost(
        QStringLiteral("^((?:[\\p{L}\\p{N}-]+\\.)+\\p{L}{2,})\\.?(?::\\d+)?(?:[/?#]\\S*)?$"));
    if (const auto email = kEmail.match(text); email.hasMatch()) {
        return email.captured(1);
    }
    if (kWebAddress.match(text).hasMatch()) {
        return QUrl(text).host();
    }
    if (const auto bare = kBareHost.match(text); bare.hasMatch()) {
        return bare.captured(1);
    }
    return {};
}

MailLinkAction mailLinkAction(const QUrl& target, const QStringList& shownTexts)
{
    if (!isOpenableLink(target.toString(QUrl::FullyEncoded))) {
        return {};
    }
    const bool mailto = target.scheme().compare(kMailto, Qt::CaseInsensitive) == 0;
    const QString targetHost = targetHostOf(target);
    for (const QString& text : shownTexts) {
        const QString shownHost = hostNamedBy(text);
        if (!shownHost.isEmpty() && comparableHost(shownHost) != comparableHost(targetHost)) {
            return {.kind = MailLinkAction::Kind::confirm, .shownHost = shownHost, .targetHost = targetHost};
        }
    }
    return {.kind = mailto ? MailLinkAction::Kind::compose : MailLinkAction::Kind::browse,
        .shownHost = {},
        .targetHost = targetHost};
}

ReplySeed composeSeedFor(const QUrl& mailto)
{
    // RFC 6068: the path holds the recipients; "to", "cc" and "subject"
    // may also come as header fields. Anything else (bcc, body) is left
    // out: a link should not add hidden recipients or words.
    const QUrlQuery query(mailto);
    ReplySeed seed;
    seed.kind = DraftKind::fresh;
    seed.to = addressesOf(mailto.path(QUrl::FullyDecoded));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        const QString field = name.toLower();
        if (field == QStringLiteral("to")) {
            seed.to << addressesOf(value);
        } else if (field == QStringLiteral("cc")) {
            seed.cc << addressesOf(value);
        } else if (field == QStringLiteral("subject")) {
            seed.subject = value;
        }
    }
    return seed;
}

QString linkHoverText(const QUrl& target)
{
    return target.toDisplayString();
}

} // namespace ostrel
