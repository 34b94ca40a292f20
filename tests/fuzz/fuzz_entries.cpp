#include "fuzz_entries.h"

#include "core/errors/ostrel_exception.h"
#include "core/html/html_sanitizer.h"
#include "core/json/iso_date_time.h"
#include "core/json/json_fields.h"
#include "core/net/api_error_envelope.h"
#include "core/net/api_error_message.h"
#include "core/net/utf8_line_reader.h"
#include "features/ai/data/ollama_local_provider.h"
#include "features/ai/data/sse_parser.h"
#include "features/mail/data/gmail/gmail_codec.h"
#include "features/mail/data/gmail/gmail_history_changes.h"
#include "features/mail/data/graph/graph_codec.h"
#include "features/mail/data/imap/imap_config_codec.h"
#include "features/mail/data/mime/mail_header_text.h"
#include "features/mail/data/mime/mime_message_decoder.h"
#include "features/mail/data/mime/outgoing_message.h"
#include "features/mail/data/store/account_settings_codec.h"
#include "features/mail/data/store/draft_extras_codec.h"
#include "features/mail/data/store/operation_payload_codec.h"
#include "features/mail/data/store/sync_cursor_codec.h"
#include "features/mail/domain/draft_composer.h"
#include "features/mail/domain/reply_builder.h"
#include "features/platform/domain/account_overview.h"
#include "features/platform/domain/compose_action_spec.h"
#include "features/vault/domain/vault_secret.h"

#include <QHash>
#include <QList>

#include <array>

namespace ostrel::fuzz {

namespace {

// Runs one reading; the product's own failures are orderly results.
template <typename Read>
void orderly(Read read)
{
    try {
        read();
    } catch (const OstrelException&) {
        // A refusal with its text is what hostile input should get.
    }
}

QByteArray bytesOf(QByteArrayView input)
{
    return input.toByteArray();
}

QString textOf(QByteArrayView input)
{
    return QString::fromUtf8(input);
}

// Structured inputs are NUL-separated fields; missing ones are empty.
class Fields {
public:
    explicit Fields(QByteArrayView input)
        : m_fields(bytesOf(input).split('\0'))
    {
    }

    QByteArray bytes(qsizetype index) const { return m_fields.value(index); }
    QString text(qsizetype index) const { return QString::fromUtf8(m_fields.value(index)); }
    // Absent when the field is empty.
    std::optional<QString> optionalText(qsizetype index) const
    {
        const auto value = text(index);
        return value.isEmpty() ? std::nullopt : std::optional(value);
    }
    QStringList list(qsizetype index, QChar separator) const
    {
        return text(index).split(separator, Qt::SkipEmptyParts);
    }
    // A date from the field's first bytes, absent when it has none.
    std::optional<QDateTime> date(qsizetype index) const
    {
        const auto field = bytes(index);
        if (field.isEmpty()) {
            return std::nullopt;
        }
        qint64 seconds = 0;
        for (const char byte : field.left(5)) {
            seconds = seconds * 256 + static_cast<unsigned char>(byte);
        }
        return QDateTime::fromSecsSinceEpoch(seconds);
    }

private:
    QList<QByteArray> m_fields;
};

void mimeMessage(QByteArrayView input)
{
    const auto raw = bytesOf(input);
    orderly([&raw] {
        const auto message = decodeMimeMessage(raw, QStringLiteral("1"));
        mimePartContent(raw, QStringLiteral("1"));
        for (const auto& attachment : message.attachments) {
            mimePartContent(raw, attachment.id);
        }
    });
}

void gmailMessage(QByteArrayView input)
{
    orderly([input] {
        const auto message = parseJsonObject(bytesOf(input), QStringLiteral("Gmail message"));
        orderly([&message] { GmailCodec::parseMetadata(message); });
        orderly([&message] { GmailCodec::parseBody(message); });
        orderly([&message] { GmailCodec::parseThreading(message); });
        orderly([&message] { GmailCodec::parseAttachments(message); });
    });
}

void graphMessage(QByteArrayView input)
{
    orderly([input] {
        const auto message = parseJsonObject(bytesOf(input), QStringLiteral("Graph message"));
        orderly([&message] { GraphCodec::parseMessage(message); });
        GraphCodec::mapAttachments(objectList(message, QStringLiteral("value")));
    });
}

void gmailHistory(QByteArrayView input)
{
    orderly([input] {
        const auto listing = parseJsonObject(bytesOf(input), QStringLiteral("Gmail listing"));
        orderly([&listing] { GmailCodec::readIdPage(listing); });
        const auto page = GmailCodec::readHistoryPage(listing, QStringLiteral("1"));
        GmailHistoryChanges changes;
        changes.read(page.history);
    });
}

void graphDelta(QByteArrayView input)
{
    orderly([input] { GraphCodec::readDeltaPage(parseJsonObject(bytesOf(input), QStringLiteral("Graph page"))); });
}

// Every decoder of JSON that is stored here or sent by a peer.
void jsonCodecs(QByteArrayView input)
{
    const auto text = textOf(input);
    const auto bytes = bytesOf(input);
    const auto noon = QDateTime(QDate(2026, 3, 29), QTime(12, 0));
    orderly([&text] { decodeSyncCursor(text); });
    orderly([&text] { account_settings::signature(text); });
    orderly([&text] { account_settings::withSignature(text, QStringLiteral("sig")); });
    orderly([&text, &noon] { account_settings::withSnooze(text, QStringLiteral("m1"), noon); });
    orderly([&text] { account_settings::withoutSnooze(text, QStringLiteral("m1")); });
    orderly([&text, &noon] { account_settings::dueSnoozes(text, noon); });
    orderly([&text] { decodeDraftExtras(LocalDraft{}, text); });
    orderly([&text] { decodeOperationPayload(text); });
    orderly([&text] { imapConfigFromJson(text); });
    orderly([&bytes] { ComposeActionSpec::fromJson(bytes); });
    orderly([&bytes] {
        const auto object = parseJsonObject(bytes, QStringLiteral("answer"));
        orderly([&object] { VaultSecret::fromJson(QStringLiteral("k"), object); });
        orderly([&object] { AccountOverview::fromJson(object); });
    });
    orderly([&bytes] { parseJsonValue(bytes, QStringLiteral("value")); });
    apiErrorMessage(bytes);
    apiExceptionFrom(bytes, QStringLiteral("code"), QStringLiteral("message"));
}

void dateTime(QByteArrayView input)
{
    const auto read = parseIsoLocalText(textOf(input));
    if (read) {
        toIsoLocalText(*read);
        toIsoLocalTextWithOffset(*read);
        mailDate(*read);
        datePhrase(read);
    }
}

// A received message and its header from the fields, answered every way.
void replyQuoting(QByteArrayView input)
{
    const Fields fields(input);
    const MailMessage full{
        .remoteId = QStringLiteral("m1"),
        .fromAddress = fields.text(0),
        .fromDisplay = fields.optionalText(1),
        .subject = fields.optionalText(2),
        .plainText = fields.optionalText(3),
        .html = fields.optionalText(4),
        .sentAt = fields.date(5),
        .to = fields.list(6, u','),
        .cc = fields.list(7, u','),
        .rfcMessageId = fields.optionalText(8),
        .references = fields.list(9, u' '),
    };
    const StoredMessage header{
        .accountId = QStringLiteral("me@example.com"),
        .remoteId = full.remoteId,
        .fromAddress = full.fromAddress,
        .fromDisplay = full.fromDisplay,
        .subject = full.subject,
        .preview = full.plainText,
        .sentAt = full.sentAt,
        .rfcMessageId = full.rfcMessageId,
    };
    for (const auto kind : {DraftKind::fresh, DraftKind::reply, DraftKind::replyAll, DraftKind::forward}) {
        buildReplySeed(full, kind, header, QStringLiteral("me@example.com"));
        buildReplySeed(std::nullopt, kind, header, fields.text(10));
    }
    stripHtml(full.html.value_or(QString()));
    parseAddresses(fields.text(6));
}

void htmlSanitizer(QByteArrayView input)
{
    const auto html = textOf(input);
    sanitizeMailHtml(html);
    stripHtml(html);
    isOpenableLink(html);
}

// A draft from the fields, built for every backend and read back.
void outgoingMessage(QByteArrayView input)
{
    const Fields fields(input);
    QList<DraftAttachmentData> attachments;
    for (qsizetype index = 11; index + 1 < 19; index += 2) {
        if (!fields.bytes(index).isEmpty()) {
            attachments.append(DraftAttachmentData{.name = fields.text(index), .bytes = fields.bytes(index + 1)});
        }
    }
    const auto kinds = std::array{DraftKind::fresh, DraftKind::reply, DraftKind::replyAll, DraftKind::forward};
    const auto draft = composeDraft(DraftInput{
        .to = fields.list(0, u','),
        .cc = fields.list(1, u','),
        .bcc = fields.list(2, u','),
        .subject = fields.optionalText(3),
        .body = fields.text(4),
        .signature = fields.optionalText(5),
        .kind = kinds[size_t(fields.bytes(6).size()) % kinds.size()],
        .inReplyTo = fields.optionalText(7),
        .threadRemoteId = fields.optionalText(8),
        .rfcInReplyTo = fields.optionalText(9),
        .rfcReferences = fields.list(10, u' '),
        .attachments = attachments,
    });
    const auto from = QStringLiteral("me@example.com");
    GmailCodec::buildRawMessage(draft, from);
    GraphCodec::buildSendPayload(draft);
    GraphCodec::buildDraftUpdate(draft);
    unstructuredHeaderValue(draft.subject.value_or(QString()));
    orderly([&draft, &from] {
        const auto message
            = buildOutgoingMessage(draft, from, QDateTime(QDate(2026, 3, 29), QTime(2, 30)), QStringLiteral("id"));
        decodeMimeMessage(message.data, QStringLiteral("1"));
    });
}

// The AI streams: server-sent events and the local model's lines.
void aiStreams(QByteArrayView input)
{
    orderly([input] {
        Utf8LineReader reader;
        auto lines = reader.feed(bytesOf(input));
        if (const auto last = reader.finish()) {
            lines.append(*last);
        }
        orderly([&lines] { parseSseEvents(lines); });
        for (const auto& line : lines) {
            orderly([&line] { parseOllamaLine(line); });
        }
    });
}

} // namespace

FuzzEntry fuzzEntry(const QString& target)
{
    static const QHash<QString, FuzzEntry> entries{
        {QStringLiteral("mime_message"), mimeMessage},
        {QStringLiteral("gmail_message"), gmailMessage},
        {QStringLiteral("graph_message"), graphMessage},
        {QStringLiteral("gmail_history"), gmailHistory},
        {QStringLiteral("graph_delta"), graphDelta},
        {QStringLiteral("json_codecs"), jsonCodecs},
        {QStringLiteral("date_time"), dateTime},
        {QStringLiteral("reply_quoting"), replyQuoting},
        {QStringLiteral("html_sanitizer"), htmlSanitizer},
        {QStringLiteral("outgoing_message"), outgoingMessage},
        {QStringLiteral("ai_streams"), aiStreams},
    };
    return entries.value(target);
}

} // namespace ostrel::fuzz
