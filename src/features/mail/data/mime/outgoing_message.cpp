#include "features/mail/data/mime/outgoing_message.h"

#include "core/errors/mail_server_exception.h"
#include "features/mail/data/mime/attachment_media_type.h"
#include "features/mail/data/mime/gmime_ref.h"
#include "features/mail/data/mime/gmime_runtime.h"
#include "features/mail/data/mime/mail_header_text.h"

#include <gmime/gmime.h>

#include <algorithm>

namespace ostrel {

namespace {

constexpr qsizetype kMaxAddressLength = 254;
constexpr qsizetype kFoldAt = 78;

// Addresses go into "MAIL FROM:<…>" and "RCPT TO:<…>" as they are, so a line
// break or an angle bracket would end the command early.
QString checkedAddress(const QString& address)
{
    const bool usable = address.size() <= kMaxAddressLength && std::none_of(address.begin(), address.end(), [](QChar ch) {
                            return ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch == u'<' || ch == u'>';
                        });
    if (!usable) {
        throw MailServerException(QStringLiteral("\"%1\" is not a usable e-mail address.").arg(address.simplified()));
    }
    return address;
}

QStringList cleanAddresses(const QStringList& addresses)
{
    QStringList clean;
    for (const auto& address : addresses) {
        const auto trimmed = address.trimmed();
        if (!trimmed.isEmpty()) {
            clean.append(checkedAddress(trimmed));
        }
    }
    return clean;
}

QByteArray headerLine(const QByteArray& name, const QByteArray& value)
{
    return name + ": " + value + "\r\n";
}

// One header value for ids taken from other messages; a stray line break
// must not start a header of its own.
QByteArray singleLine(const QString& text)
{
    return text.simplified().toUtf8();
}

// A header listing `items` (separated by `separator` and a space), folded
// before an item that would pass the fold width, so that no line comes near
// the 998 characters strict servers allow.
QByteArray foldedListHeader(const QByteArray& name, const QList<QByteArray>& items, const QByteArray& separator)
{
    QByteArray line = name + ":";
    qsizetype lineLength = line.size();
    for (qsizetype index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        if (index > 0) {
            line += separator;
            lineLength += separator.size();
        }
        if (index > 0 && lineLength + 1 + item.size() > kFoldAt) {
            line += "\r\n";
            lineLength = 0;
        }
        line += ' ' + item;
        lineLength += 1 + item.size();
    }
    return line + "\r\n";
}

QByteArray addressHeader(const QByteArray& name, const QStringList& addresses)
{
    QList<QByteArray> items;
    for (const auto& address : addresses) {
        items.append(address.toUtf8());
    }
    return foldedListHeader(name, items, ",");
}

// Message ids from other messages, one line of text each at most.
QByteArray idListHeader(const QByteArray& name, const QStringList& ids)
{
    return foldedListHeader(name, singleLine(ids.join(u' ')).split(' '), {});
}

// A file name from received mail goes into a header parameter: no control
// characters, which could end the header early.
QString safeFilename(const QString& name)
{
    QString clean;
    for (const QChar ch : name) {
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7f) {
            clean.append(ch);
        }
    }
    clean = clean.trimmed();
    return clean.isEmpty() ? QStringLiteral("attachment") : clean;
}

GObjectRef<GMimeDataWrapper> contentOf(const QByteArray& bytes)
{
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    return GObjectRef<GMimeDataWrapper>(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
}

// GMime would pick ISO-8859-1 for Latin-1-only text; outgoing text is UTF-8,
// with the canonical CRLF line ends whatever the transfer encoding.
GMimeObject* textPart(const QString& text, const char* subtype)
{
    auto canonical = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    auto* part = g_mime_text_part_new_with_subtype(subtype);
    g_mime_part_set_content(GMIME_PART(part), contentOf(canonical.toUtf8()).get());
    g_mime_text_part_set_charset(part, "utf-8");
    g_mime_part_set_content_encoding(
        GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

GMimeObject* attachmentPart(const DraftAttachmentData& attachment)
{
    const auto mediaType = mediaTypeForFileName(attachment.name).toUtf8();
    const auto slash = mediaType.indexOf('/');
    auto* part = g_mime_part_new_with_type(mediaType.left(slash).constData(), mediaType.mid(slash + 1).constData());
    g_mime_part_set_content(part, contentOf(attachment.bytes).get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, safeFilename(attachment.name).toUtf8().constData());
    return GMIME_OBJECT(part);
}

GMimeObject* multipartOf(const char* subtype, const QList<GMimeObject*>& parts)
{
    auto* multipart = g_mime_multipart_new_with_subtype(subtype);
    for (auto* part : parts) {
        g_mime_multipart_add(multipart, part);
        g_object_unref(part);
    }
    return GMIME_OBJECT(multipart);
}

GObjectRef<GMimeObject> bodyOf(const DraftMessage& draft)
{
    auto* body = draft.html ? multipartOf("alternative", {textPart(draft.plainText, "plain"), textPart(*draft.html, "html")})
                            : textPart(draft.plainText, "plain");
    if (draft.attachments.isEmpty()) {
        return GObjectRef<GMimeObject>(body);
    }
    QList<GMimeObject*> parts{body};
    for (const auto& attachment : draft.attachments) {
        parts.append(attachmentPart(attachment));
    }
    return GObjectRef<GMimeObject>(multipartOf("mixed", parts));
}

// The body part with its Content-* headers, lines ending in CRLF.
QByteArray serialisedBody(GMimeObject* body)
{
    auto* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GObjectRef<GMimeStream> sink(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(body, options, sink.get());
    g_mime_format_options_free(options);
    auto* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

QString hostOf(const QString& address)
{
    const auto at = address.lastIndexOf(u'@');
    const auto host = at < 0 ? QString() : address.mid(at + 1).trimmed();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

} // namespace

OutgoingMessage buildOutgoingMessage(const DraftMessage& draft, const QString& fromAddress, const QDateTime& date,
                                     const QString& uniqueId)
{
    const auto to = cleanAddresses(draft.to);
    const auto cc = cleanAddresses(draft.cc);
    const auto bcc = cleanAddresses(draft.bcc);
    const auto recipients = to + cc + bcc;
    if (recipients.isEmpty()) {
        throw MailServerException(QStringLiteral("500 no recipients"));
    }
    const auto from = checkedAddress(fromAddress.trimmed());
    ensureGMimeInitialised();

    QByteArray headers = headerLine("From", from.toUtf8());
    if (!to.isEmpty()) {
        headers += addressHeader("To", to);
    }
    if (!cc.isEmpty()) {
        headers += addressHeader("Cc", cc);
    }
    if (draft.subject) {
        headers += headerLine("Subject", unstructuredHeaderValue(*draft.subject));
    }
    headers += headerLine("Date", mailDate(date));
    headers += headerLine("Message-Id", singleLine(QStringLiteral("<%1@%2>").arg(uniqueId, hostOf(from))));
    if (draft.rfcInReplyTo) {
        headers += headerLine("In-Reply-To", singleLine(*draft.rfcInReplyTo));
    }
    if (!draft.rfcReferences.isEmpty()) {
        headers += idListHeader("References", draft.rfcReferences);
    }
    headers += headerLine("MIME-Version", "1.0");
    return OutgoingMessage{from, recipients, headers + serialisedBody(bodyOf(draft).get())};
}

} // namespace ostrel
