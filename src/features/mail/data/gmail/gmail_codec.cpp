#include "features/mail/data/gmail/gmail_codec.h"

#include "core/errors/json_type_exception.h"
#include "core/json/json_fields.h"
#include "features/mail/data/mime/text_charset.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace ostrel {
namespace {

const QString kMessage = QStringLiteral("Gmail message");
const QString kCrLf = QStringLiteral("\r\n");
const QString kAlternativeBoundary = QStringLiteral("=_ostrel_alt_8f2c1a");
const QString kMixedBoundary = QStringLiteral("=_ostrel_mix_3d47e0");
const QString kPlainType = QStringLiteral("Content-Type: text/plain; charset=\"UTF-8\"");
const QString kHtmlType = QStringLiteral("Content-Type: text/html; charset=\"UTF-8\"");
const QString kEightBit = QStringLiteral("Content-Transfer-Encoding: 8bit");

using PartVisitor = std::function<void(const QJsonObject&)>;

// A part before its children, children in order.
void walkParts(const QJsonObject& part, const PartVisitor& visit)
{
    visit(part);
    for (const auto& child : objectList(part, QStringLiteral("parts"))) {
        walkParts(child, visit);
    }
}

// A part's headers by lower-cased name; a later header of the same name
// replaces an earlier one.
QHash<QString, QString> partHeaders(const QJsonObject& part)
{
    QHash<QString, QString> headers;
    for (const auto& header : objectList(part, QStringLiteral("headers"))) {
        const auto name = optionalText(header, QStringLiteral("name"));
        if (name) {
            headers.insert(name->toLower(), optionalText(header, QStringLiteral("value")).value_or(QString()));
        }
    }
    return headers;
}

QHash<QString, QString> headerMap(const QJsonObject& message)
{
    return partHeaders(objectField(message, QStringLiteral("payload")));
}

// Gmail hands the content over in the part's own charset.
QString partText(const QJsonObject& part, const QString& data)
{
    const auto charset = contentTypeCharset(partHeaders(part).value(QStringLiteral("content-type")));
    return decodeText(GmailCodec::decodeBase64Url(data), charset);
}

bool isMediaType(const QJsonObject& part, QLatin1StringView type)
{
    return optionalText(part, QStringLiteral("mimeType")).value_or(QString()).compare(type, Qt::CaseInsensitive) == 0;
}

std::optional<QDateTime> internalDate(const QJsonObject& message)
{
    const auto value = message.value(QStringLiteral("internalDate"));
    if (value.isUndefined()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 milliseconds = value.isString() ? value.toString().toLongLong(&ok, 10) : 0;
    if (!ok) {
        throw JsonTypeException(QStringLiteral("\"internalDate\" of the Gmail message is not a decimal integer"));
    }
    return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

// Header values are written as they are; a line break inside one (from a
// subject or an address taken over from received mail) would start a header
// of its own, so it becomes a space.
QString headerText(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString headerList(const QStringList& values, const QString& separator)
{
    QStringList safe;
    for (const auto& value : values) {
        safe.append(headerText(value));
    }
    return safe.join(separator);
}

QStringList alternativeBody(const DraftMessage& draft)
{
    const auto delimiter = QStringLiteral("--") + kAlternativeBoundary;
    return {delimiter, kPlainType, kEightBit, QString(), draft.plainText,
            delimiter, kHtmlType, kEightBit, QString(), *draft.html,
            delimiter + QStringLiteral("--")};
}

QStringList attachmentSection(const DraftAttachmentData& attachment)
{
    const auto name = QLatin1Char('"') + headerText(attachment.name) + QLatin1Char('"');
    return {QStringLiteral("--") + kMixedBoundary,
            QStringLiteral("Content-Type: application/octet-stream; name=") + name,
            QStringLiteral("Content-Disposition: attachment; filename=") + name,
            QStringLiteral("Content-Transfer-Encoding: base64"), QString(),
            QString::fromLatin1(attachment.bytes.toBase64())};
}

// The display name and the address of a From value made of optional white
// space and quote, the name (no quote or "<" in it), optional quote and white
// space, then the address in angle brackets and nothing but white space after
// it. Read in one pass: a backtracking pattern for the same form takes
// minutes on a long run of spaces, and the header comes from anyone.
struct NameAndAddress {
    QStringView name;
    QStringView address;
};

std::optional<NameAndAddress> nameAndAddress(QStringView from)
{
    // The name holds no "<", so the first one opens the address.
    const auto open = from.indexOf(u'<');
    if (open < 0) {
        return std::nullopt;
    }
    const auto rest = from.sliced(open + 1);
    const auto close = rest.indexOf(u'>');
    if (close < 1 || !rest.sliced(close + 1).trimmed().isEmpty()) {
        return std::nullopt;
    }
    auto name = from.first(open).trimmed();
    if (name.startsWith(u'"')) {
        name = name.sliced(1);
    }
    if (name.endsWith(u'"')) {
        name.chop(1);
    }
    if (name.contains(u'"')) {
        return std::nullopt;
    }
    return NameAndAddress{.name = name, .address = rest.first(close)};
}

} // namespace

GmailMessageMeta GmailCodec::parseMetadata(const QJsonObject& message)
{
    const auto headers = headerMap(message);
    GmailMessageMeta meta{.id = requiredText(message, QStringLiteral("id"), kMessage)};

    const auto from = headers.value(QStringLiteral("from"));
    if (const auto sender = nameAndAddress(from)) {
        meta.fromAddress = sender->address.trimmed().toString().toLower();
        const auto display = sender->name.trimmed();
        if (!display.isEmpty()) {
            meta.fromDisplay = display.toString();
        }
    } else {
        meta.fromAddress = from.trimmed().toLower();
    }
    if (headers.contains(QStringLiteral("subject"))) {
        meta.subject = headers.value(QStringLiteral("subject"));
    }
    meta.sentAt = internalDate(message);
    return meta;
}

GmailBody GmailCodec::parseBody(const QJsonObject& message)
{
    GmailBody body;
    walkParts(objectField(message, QStringLiteral("payload")), [&body](const QJsonObject& part) {
        const auto data = optionalText(objectField(part, QStringLiteral("body")), QStringLiteral("data"));
        if (!data) {
            return;
        }
        if (!body.plainText && isMediaType(part, QLatin1StringView("text/plain"))) {
            body.plainText = partText(part, *data);
        } else if (!body.html && isMediaType(part, QLatin1StringView("text/html"))) {
            body.html = partText(part, *data);
        }
    });
    return body;
}

GmailThreading GmailCodec::parseThreading(const QJsonObject& message)
{
    static const QRegularExpression whiteSpace(QStringLiteral(R"(\s+)"));
    const auto headers = headerMap(message);
    GmailThreading threading;
    if (headers.contains(QStringLiteral("message-id"))) {
        threading.messageId = headers.value(QStringLiteral("message-id")).trimmed();
    }
    threading.references = headers.value(QStringLiteral("references")).split(whiteSpace, Qt::SkipEmptyParts);
    threading.to = parseAddressList(headers.value(QStringLiteral("to")));
    threading.cc = parseAddressList(headers.value(QStringLiteral("cc")));
    return threading;
}

QList<MailAttachment> GmailCodec::parseAttachments(const QJsonObject& message)
{
    QList<MailAttachment> attachments;
    walkParts(objectField(message, QStringLiteral("payload")), [&attachments](const QJsonObject& part) {
        const auto filename = optionalText(part, QStringLiteral("filename")).value_or(QString());
        const auto body = objectField(part, QStringLiteral("body"));
        const auto attachmentId = optionalText(body, QStringLiteral("attachmentId"));
        if (filename.isEmpty() || !attachmentId) {
            return;
        }
        attachments.append(MailAttachment{
            .id = *attachmentId,
            .filename = filename,
            .mimeType = optionalText(part, QStringLiteral("mimeType")),
            .sizeBytes = integerField(body, QStringLiteral("size"), 0),
        });
    });
    return attachments;
}

QStringList GmailCodec::parseAddressList(const QString& header)
{
    static const QRegularExpression angleAddress(QStringLiteral("<([^>]+)>"));
    QStringList addresses;
    for (const auto& piece : header.split(QLatin1Char(','))) {
        const auto match = angleAddress.match(piece);
        const auto address = (match.hasMatch() ? match.captured(1) : piece).trimmed().toLower();
        if (address.contains(QLatin1Char('@'))) {
            addresses.append(address);
        }
    }
    return addresses;
}

GmailIdPage GmailCodec::readIdPage(const QJsonObject& listing)
{
    GmailIdPage page;
    for (const auto& entry : objectList(listing, QStringLiteral("messages"))) {
        page.messages.append(requiredText(entry, QStringLiteral("id"), QStringLiteral("Gmail message list entry")));
    }
    return page;
}

GmailHistoryPage GmailCodec::readHistoryPage(const QJsonObject& listing, const QString& startHistoryId)
{
    return GmailHistoryPage{
        .history = objectList(listing, QStringLiteral("history")),
        .historyId = optionalText(listing, QStringLiteral("historyId")).value_or(startHistoryId),
        .nextPageToken = optionalText(listing, QStringLiteral("nextPageToken")),
    };
}

QByteArray GmailCodec::decodeBase64Url(const QString& data)
{
    QByteArray encoded = data.toLatin1();
    while (encoded.size() % 4 != 0) {
        encoded += '=';
    }
    return QByteArray::fromBase64(encoded, QByteArray::Base64UrlEncoding);
}

QString GmailCodec::buildRawMessage(const DraftMessage& draft, const QString& fromAddress)
{
    const bool hasHtml = draft.html.has_value();
    const auto bodyType = hasHtml
        ? QStringLiteral("Content-Type: multipart/alternative; boundary=\"%1\"").arg(kAlternativeBoundary)
        : kPlainType;
    const auto body = hasHtml ? alternativeBody(draft).join(kCrLf) : draft.plainText;

    QStringList headers{QStringLiteral("From: ") + headerText(fromAddress),
                        QStringLiteral("To: ") + headerList(draft.to, QStringLiteral(", "))};
    if (!draft.cc.isEmpty()) {
        headers.append(QStringLiteral("Cc: ") + headerList(draft.cc, QStringLiteral(", ")));
    }
    if (!draft.bcc.isEmpty()) {
        headers.append(QStringLiteral("Bcc: ") + headerList(draft.bcc, QStringLiteral(", ")));
    }
    if (draft.subject) {
        headers.append(QStringLiteral("Subject: ") + headerText(*draft.subject));
    }
    if (draft.rfcInReplyTo) {
        headers.append(QStringLiteral("In-Reply-To: ") + headerText(*draft.rfcInReplyTo));
    }
    if (!draft.rfcReferences.isEmpty()) {
        headers.append(QStringLiteral("References: ") + headerList(draft.rfcReferences, QStringLiteral(" ")));
    }
    headers.append(QStringLiteral("MIME-Version: 1.0"));

    QString messageBody;
    if (draft.attachments.isEmpty()) {
        headers.append(bodyType);
        if (!hasHtml) {
            headers.append(kEightBit);
        }
        messageBody = body;
    } else {
        headers.append(QStringLiteral("Content-Type: multipart/mixed; boundary=\"%1\"").arg(kMixedBoundary));
        QStringList lines{QStringLiteral("--") + kMixedBoundary, bodyType};
        if (!hasHtml) {
            lines.append(kEightBit);
        }
        lines << QString() << body;
        for (const auto& attachment : draft.attachments) {
            lines << attachmentSection(attachment);
        }
        lines.append(QStringLiteral("--") + kMixedBoundary + QStringLiteral("--"));
        messageBody = lines.join(kCrLf);
    }

    const auto message = headers.join(kCrLf) + kCrLf + kCrLf + messageBody;
    return QString::fromLatin1(message.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace ostrel
