#include "features/mail/data/mime/mime_message_decoder.h"

#include "features/mail/data/mime/gmime_ref.h"
#include "features/mail/data/mime/gmime_runtime.h"
#include "features/mail/data/mime/mime_budget.h"
#include "features/mail/data/mime/mime_part_walker.h"
#include "features/mail/data/mime/text_charset.h"

#include <gmime/gmime.h>

#include <QRegularExpression>

namespace ostrel {

namespace {

GObjectRef<GMimeMessage> parseMessage(const QByteArray& raw)
{
    MimeBudget::check(raw);
    ensureGMimeInitialised();
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return GObjectRef<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

QString fromGChars(const char* text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// Mailboxes in list order, the members of groups in place of the group.
void collectMailboxes(InternetAddressList* list, QList<InternetAddressMailbox*>& mailboxes)
{
    if (list == nullptr) {
        return;
    }
    const int count = internet_address_list_length(list);
    for (int index = 0; index < count; ++index) {
        auto* address = internet_address_list_get_address(list, index);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            collectMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), mailboxes);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            mailboxes.append(INTERNET_ADDRESS_MAILBOX(address));
        }
    }
}

QString normalisedAddress(InternetAddressMailbox* mailbox)
{
    return fromGChars(internet_address_mailbox_get_addr(mailbox)).trimmed().toLower();
}

QStringList addressesOf(InternetAddressList* list)
{
    QList<InternetAddressMailbox*> mailboxes;
    collectMailboxes(list, mailboxes);
    QStringList addresses;
    for (auto* mailbox : mailboxes) {
        auto address = normalisedAddress(mailbox);
        if (!address.isEmpty()) {
            addresses.append(std::move(address));
        }
    }
    return addresses;
}

// The header's value as written, unfolded and trimmed. GMime's parsed
// Message-ID drops the angle brackets, which must be kept.
QString rawHeader(GMimeObject* object, const char* name)
{
    auto* header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
    if (header == nullptr) {
        return {};
    }
    const char* raw = g_mime_header_get_raw_value(header);
    if (raw == nullptr) {
        return {};
    }
    GCharPtr unfolded(g_mime_utils_header_unfold(raw));
    return fromGChars(unfolded.get()).trimmed();
}

// The name of a sender whose address GMime cannot read, such as
// "MAILER DAEMON <>".
std::optional<QString> displayNameWithoutAddress(const QString& from)
{
    const auto bracket = from.indexOf(u'<');
    if (bracket <= 0) {
        return std::nullopt;
    }
    QString name = from.left(bracket).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        name = name.mid(1, name.size() - 2);
    }
    GCharPtr decoded(g_mime_utils_header_decode_text(nullptr, name.toUtf8().constData()));
    return nonEmpty(fromGChars(decoded.get()).trimmed());
}

std::optional<QDateTime> dateOf(GMimeMessage* message)
{
    // GMime reports a missing or unreadable Date header as null.
    auto* date = g_mime_message_get_date(message);
    if (date == nullptr) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
}

QByteArray bytesOf(GMimeStream* stream)
{
    auto* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// The transfer-decoded bytes of a part; nothing when it has no content.
std::optional<QByteArray> decodedBytes(GMimePart* part)
{
    auto* content = g_mime_part_get_content(part);
    if (content == nullptr) {
        return std::nullopt;
    }
    GObjectRef<GMimeStream> sink(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, sink.get()) < 0) {
        return std::nullopt;
    }
    return bytesOf(sink.get());
}

// Text in its declared charset, or guessed when it is not valid in it.
QString inCharset(GMimePart* part)
{
    const auto bytes = decodedBytes(part);
    if (!bytes) {
        return {};
    }
    return decodeText(*bytes, QByteArray(g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset")));
}

// Canonical CRLF line ends (RFC 2046 section 4.1.1) become plain newlines.
QString textOf(GMimePart* part)
{
    return inCharset(part).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool isAttachment(GMimeObject* part)
{
    auto* disposition = g_mime_object_get_content_disposition(part);
    return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

// A missing, empty or broken type ("text" alone included) is plain text
// (RFC 2045 section 5.2).
QString mediaTypeOf(GMimeObject* part)
{
    // Judged on the header as written: GMime makes up a type for a broken one.
    const QString written = rawHeader(part, "Content-Type").section(u';', 0, 0).trimmed();
    static const QRegularExpression typeAndSubtype(QStringLiteral("^[^\\s/]+/[^\\s/]+$"));
    if (!typeAndSubtype.match(written).hasMatch()) {
        return QStringLiteral("text/plain");
    }
    GCharPtr type(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part)));
    return fromGChars(type.get()).trimmed().toLower();
}

QString givenFilenameOf(GMimeObject* part)
{
    QString name;
    if (GMIME_IS_PART(part)) {
        name = fromGChars(g_mime_part_get_filename(GMIME_PART(part)));
    } else {
        name = fromGChars(g_mime_object_get_content_disposition_parameter(part, "filename"));
        if (name.isEmpty()) {
            name = fromGChars(g_mime_object_get_content_type_parameter(part, "name"));
        }
    }
    return name.trimmed();
}

QString filenameOf(GMimeObject* part)
{
    const QString name = givenFilenameOf(part);
    return name.isEmpty() ? QStringLiteral("attachment") : name;
}

qint64 sizeParameterOf(GMimeObject* part)
{
    bool ok = false;
    const auto size = QString::fromUtf8(g_mime_object_get_content_disposition_parameter(part, "size"))
                          .trimmed()
                          .toLongLong(&ok);
    return ok && size > 0 ? size : 0;
}

// The body is the first unnamed plain and HTML text not marked as an
// attachment. Every other leaf that has a file name or is not text is an
// attachment, whatever its disposition: files sent "inline" are files too.
void readParts(GMimeMessage* message, MailMessage& result)
{
    MimePartWalker::forEachLeaf(g_mime_message_get_mime_part(message), [&](const QString& partId, GMimeObject* part) {
        const auto type = mediaTypeOf(part);
        const bool named = !givenFilenameOf(part).isEmpty();
        if (!isAttachment(part) && !named && GMIME_IS_PART(part)) {
            if (type == u"text/plain" && !result.plainText) {
                result.plainText = textOf(GMIME_PART(part));
                return;
            }
            if (type == u"text/html" && !result.html) {
                result.html = textOf(GMIME_PART(part));
                return;
            }
        }
        if (isAttachment(part) || named || !type.startsWith(u"text/")) {
            result.attachments.append(MailAttachment{
                .id = partId,
                .filename = filenameOf(part),
                .mimeType = nonEmpty(type),
                .sizeBytes = sizeParameterOf(part),
            });
        }
    });
}

// What can be read of input that is no e-mail message: its text as the body.
MailMessage unreadableMessage(const QByteArray& raw, const QString& remoteId)
{
    MailMessage result;
    result.remoteId = remoteId;
    result.plainText = nonEmpty(decodeText(raw, {}).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return result;
}

} // namespace

MailMessage decodeMimeMessage(const QByteArray& raw, const QString& remoteId)
{
    const auto message = parseMessage(raw);
    if (!message) {
        // Stored with what can be read, so one odd message never stops a sync.
        return unreadableMessage(raw, remoteId);
    }
    MailMessage result;
    result.remoteId = remoteId;

    QList<InternetAddressMailbox*> senders;
    collectMailboxes(g_mime_message_get_from(message.get()), senders);
    if (!senders.isEmpty()) {
        result.fromAddress = normalisedAddress(senders.first());
        result.fromDisplay = nonEmpty(fromGChars(internet_address_get_name(INTERNET_ADDRESS(senders.first()))).trimmed());
    } else {
        result.fromDisplay = displayNameWithoutAddress(rawHeader(GMIME_OBJECT(message.get()), "From"));
    }
    if (const char* subject = g_mime_message_get_subject(message.get())) {
        result.subject = QString::fromUtf8(subject);
    }
    result.sentAt = dateOf(message.get());
    result.to = addressesOf(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO));
    result.cc = addressesOf(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC));
    auto* object = GMIME_OBJECT(message.get());
    result.rfcMessageId = nonEmpty(rawHeader(object, "Message-ID"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    result.references = rawHeader(object, "References").split(whitespace, Qt::SkipEmptyParts);
    readParts(message.get(), result);
    return result;
}

std::optional<QByteArray> mimePartContent(const QByteArray& raw, const QString& partId)
{
    const auto message = parseMessage(raw);
    if (!message) {
        return std::nullopt;
    }
    std::optional<QByteArray> content;
    MimePartWalker::forEachLeaf(g_mime_message_get_mime_part(message.get()), [&](const QString& id, GMimeObject* part) {
        if (id != partId || content) {
            return;
        }
        if (GMIME_IS_PART(part)) {
            content = decodedBytes(GMIME_PART(part));
        } else if (GMIME_IS_MESSAGE_PART(part)) {
            // An attached message is handed out as the message it carries.
            auto* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
            GObjectRef<GMimeStream> sink(g_mime_stream_mem_new());
            if (inner != nullptr && g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink.get()) >= 0) {
                content = bytesOf(sink.get());
            }
        }
    });
    return content;
}

} // namespace ostrel
