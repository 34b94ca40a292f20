#include "features/mail/data/mime/mail_header_text.h"

#include <QLocale>
#include <QRegularExpression>

namespace ostrel {

namespace {

// RFC 2047 section 5 (3): the characters that may stay unencoded in a Q word
// wherever an encoded word is allowed.
bool isQSafe(char32_t ch)
{
    return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9') || ch == U'!'
        || ch == U'*' || ch == U'+' || ch == U'-' || ch == U'/';
}

QByteArray qEncoded(char32_t ch)
{
    if (ch == U' ') {
        return QByteArrayLiteral("_");
    }
    if (isQSafe(ch)) {
        return QByteArray(1, char(ch));
    }
    QByteArray encoded;
    for (const char byte : QString::fromUcs4(&ch, 1).toUtf8()) {
        encoded += '=' + QByteArray::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, '0');
    }
    return encoded;
}

bool needsEncoding(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e) {
            return true;
        }
    }
    // Plain text that looks like an encoded word would be decoded by readers.
    return text.contains(QStringLiteral("=?"));
}

} // namespace

QByteArray unstructuredHeaderValue(const QString& text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    const auto oneLine = QString(text).replace(lineBreaks, QStringLiteral(" "));
    if (!needsEncoding(oneLine)) {
        return oneLine.toLatin1();
    }
    static const QByteArray prefix = QByteArrayLiteral("=?UTF-8?Q?");
    static const QByteArray suffix = QByteArrayLiteral("?=");
    constexpr qsizetype kMaxWord = 75;
    const auto maxPayload = kMaxWord - prefix.size() - suffix.size();

    QList<QByteArray> words;
    QByteArray payload;
    for (const char32_t ch : oneLine.toUcs4()) {
        const auto piece = qEncoded(ch);
        // A character's bytes never straddle two words (RFC 2047 section 5).
        if (!payload.isEmpty() && payload.size() + piece.size() > maxPayload) {
            words.append(prefix + payload + suffix);
            payload.clear();
        }
        payload += piece;
    }
    if (!payload.isEmpty()) {
        words.append(prefix + payload + suffix);
    }
    return words.join("\r\n ");
}

QByteArray mailDate(const QDateTime& when)
{
    const int offsetMinutes = when.offsetFromUtc() / 60;
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    const auto offset = QStringLiteral("%1%2%3")
                            .arg(QChar(offsetMinutes < 0 ? u'-' : u'+'))
                            .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                            .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + offset).toLatin1();
}

} // namespace ostrel
