#include "features/composer/domain/send_check.h"

#include "features/mail/domain/mail_vocabulary.h"

#include <QRegularExpression>

namespace ostrel {
namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kGmailLimit = 25 * kMegabyte;
constexpr qint64 kMicrosoftLimit = 35 * kMegabyte;

// Where the user's own text ends: a forwarded message below it is not theirs.
QString withoutForwardedMessage(const QString& body)
{
    const qsizetype forwarded = body.indexOf(QStringLiteral("---------- Forwarded message ----------"));
    return forwarded < 0 ? body : body.left(forwarded);
}

} // namespace

bool mentionsAnAttachment(const QString& body)
{
    static const QRegularExpression words(
        QStringLiteral(R"(\b(attached|attachments?|enclosed)\b)"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : withoutForwardedMessage(body).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1Char('>')) && words.match(line).hasMatch()) {
            return true;
        }
    }
    return false;
}

std::optional<qint64> sizeLimitOf(const QString& providerType)
{
    if (providerType == provider_types::gmail) {
        return kGmailLimit;
    }
    if (providerType == provider_types::microsoft) {
        return kMicrosoftLimit;
    }
    return std::nullopt;
}

qint64 encodedSize(const QString& body, qint64 attachmentBytes)
{
    // Base64 writes 4 bytes for every 3, in lines of 76 characters and CR LF.
    const qint64 base64 = (attachmentBytes + 2) / 3 * 4;
    return body.toUtf8().size() + base64 + base64 / 76 * 2;
}

} // namespace ostrel
