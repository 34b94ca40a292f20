#include "features/mail/domain/draft_composer.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace ostrel {
namespace {

const QString kPlainSignatureSeparator = QStringLiteral("\n\n-- \n");

QString escapeHtml(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '\'':
            escaped += QStringLiteral("&#39;");
            break;
        case '/':
            escaped += QStringLiteral("&#47;");
            break;
        case '\n':
            escaped += QStringLiteral("<br>");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

DraftMessage composeDraft(DraftInput input)
{
    const auto signature = input.signature.value_or(QString()).trimmed();
    DraftMessage draft{.to = std::move(input.to),
                       .cc = std::move(input.cc),
                       .bcc = std::move(input.bcc),
                       .subject = std::move(input.subject),
                       .plainText = input.body,
                       .html = std::nullopt,
                       .kind = input.kind,
                       .inReplyTo = std::move(input.inReplyTo),
                       .threadRemoteId = std::move(input.threadRemoteId),
                       .rfcInReplyTo = std::move(input.rfcInReplyTo),
                       .rfcReferences = std::move(input.rfcReferences),
                       .attachments = std::move(input.attachments)};
    if (!signature.isEmpty()) {
        draft.plainText = input.body + kPlainSignatureSeparator + stripHtml(signature);
        // The signature is the user's own HTML and goes in as written.
        draft.html = QStringLiteral("<div>") + escapeHtml(input.body) + QStringLiteral("</div><br>-- <br><div>")
            + signature + QStringLiteral("</div>");
    }
    return draft;
}

QString stripHtml(const QString& html)
{
    static const QRegularExpression lineBreak(QStringLiteral(R"(<br\s*/?>)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blockEnd(QStringLiteral(R"(</(p|div|li|tr|h[1-6])>)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral(R"(<[^>]*>)"));
    static const QRegularExpression blankRun(QStringLiteral(R"(\n{3,})"));
    // "&amp;" last, so "&amp;lt;" ends as the text "&lt;" and is not decoded twice.
    static const std::array<std::pair<QString, QString>, 6> entities{{
        {QStringLiteral("&nbsp;"), QStringLiteral(" ")},
        {QStringLiteral("&lt;"), QStringLiteral("<")},
        {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")},
        {QStringLiteral("&#39;"), QStringLiteral("'")},
        {QStringLiteral("&amp;"), QStringLiteral("&")},
    }};

    auto text = html;
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.remove(tag);
    for (const auto& [entity, character] : entities) {
        text.replace(entity, character);
    }
    text.replace(blankRun, QStringLiteral("\n\n"));
    return text.trimmed();
}

QStringList parseAddresses(const QString& field)
{
    static const QRegularExpression separator(QStringLiteral("[,;]"));
    QStringList addresses;
    for (const auto& piece : field.split(separator)) {
        const auto address = piece.trimmed();
        if (!address.isEmpty()) {
            addresses.append(address);
        }
    }
    return addresses;
}

} // namespace ostrel
