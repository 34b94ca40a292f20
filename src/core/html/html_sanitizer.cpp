#include "core/html/html_sanitizer.h"

#include "core/html/html_nesting_limit.h"

#include <QSet>
#include <QUrl>

#include <gumbo.h>

#include <memory>
#include <vector>

namespace ostrel {

namespace {

// Elements kept with their content (attributes dropped unless listed below).
const QSet<GumboTag> kKeptElements = {
    GUMBO_TAG_P,      GUMBO_TAG_BR,     GUMBO_TAG_DIV,   GUMBO_TAG_SPAN,       GUMBO_TAG_B,     GUMBO_TAG_STRONG,
    GUMBO_TAG_I,      GUMBO_TAG_EM,     GUMBO_TAG_U,     GUMBO_TAG_S,          GUMBO_TAG_STRIKE, GUMBO_TAG_DEL,
    GUMBO_TAG_INS,    GUMBO_TAG_SUB,    GUMBO_TAG_SUP,   GUMBO_TAG_SMALL,      GUMBO_TAG_BIG,   GUMBO_TAG_A,
    GUMBO_TAG_UL,     GUMBO_TAG_OL,     GUMBO_TAG_LI,    GUMBO_TAG_DL,         GUMBO_TAG_DT,    GUMBO_TAG_DD,
    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_PRE, GUMBO_TAG_CODE, GUMBO_TAG_TT,         GUMBO_TAG_H1,    GUMBO_TAG_H2,
    GUMBO_TAG_H3,     GUMBO_TAG_H4,     GUMBO_TAG_H5,    GUMBO_TAG_H6,         GUMBO_TAG_TABLE, GUMBO_TAG_THEAD,
    GUMBO_TAG_TBODY,  GUMBO_TAG_TFOOT,  GUMBO_TAG_TR,    GUMBO_TAG_TD,         GUMBO_TAG_TH,    GUMBO_TAG_CAPTION,
    GUMBO_TAG_HR,     GUMBO_TAG_CENTER, GUMBO_TAG_FONT,  GUMBO_TAG_ADDRESS,    GUMBO_TAG_CITE,  GUMBO_TAG_Q,
    GUMBO_TAG_ABBR,   GUMBO_TAG_MARK,   GUMBO_TAG_ARTICLE, GUMBO_TAG_SECTION,  GUMBO_TAG_HEADER, GUMBO_TAG_FOOTER,
    GUMBO_TAG_MAIN,   GUMBO_TAG_NAV,    GUMBO_TAG_ASIDE, GUMBO_TAG_FIGURE,     GUMBO_TAG_FIGCAPTION,
};

// Elements dropped with everything inside them. Elements the parser does not
// know (such as picture) keep only their content.
const QSet<GumboTag> kDroppedElements = {
    GUMBO_TAG_HEAD,   GUMBO_TAG_TITLE,  GUMBO_TAG_STYLE,  GUMBO_TAG_SCRIPT,  GUMBO_TAG_NOSCRIPT, GUMBO_TAG_IFRAME,
    GUMBO_TAG_FRAME,  GUMBO_TAG_FRAMESET, GUMBO_TAG_NOFRAMES, GUMBO_TAG_OBJECT, GUMBO_TAG_EMBED, GUMBO_TAG_APPLET,
    GUMBO_TAG_PARAM,  GUMBO_TAG_IMG,    GUMBO_TAG_IMAGE,  GUMBO_TAG_SOURCE,   GUMBO_TAG_VIDEO,
    GUMBO_TAG_AUDIO,  GUMBO_TAG_TRACK,  GUMBO_TAG_SVG,    GUMBO_TAG_MATH,    GUMBO_TAG_CANVAS,   GUMBO_TAG_MAP,
    GUMBO_TAG_AREA,   GUMBO_TAG_FORM,   GUMBO_TAG_INPUT,  GUMBO_TAG_BUTTON,  GUMBO_TAG_SELECT,   GUMBO_TAG_TEXTAREA,
    GUMBO_TAG_OPTION, GUMBO_TAG_LINK,   GUMBO_TAG_META,   GUMBO_TAG_BASE,    GUMBO_TAG_TEMPLATE, GUMBO_TAG_BGSOUND,
    GUMBO_TAG_MENU,
};

const QSet<GumboTag> kVoidElements = {GUMBO_TAG_BR, GUMBO_TAG_HR};

// Writes the kept subset of a parsed tree, walking it with a stack of its
// own: the tree is outside data and may be as deep as the text allows.
// Elements more than kMaxHtmlNesting levels deep are written as their text.
class Writer {
public:
    void document(const GumboNode* root)
    {
        enter(root);
        while (!m_open.empty()) {
            auto& open = m_open.back();
            if (open.next < open.children->length) {
                enter(static_cast<const GumboNode*>(open.children->data[open.next++]));
                continue;
            }
            m_out += open.closing;
            if (open.counts) {
                --m_depth;
            }
            m_open.pop_back();
        }
    }

    QString take() { return std::move(m_out); }

private:
    struct Open {
        const GumboVector* children;
        unsigned int next = 0;
        QString closing;
        bool counts = false;
    };

    void enter(const GumboNode* node)
    {
        switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            m_open.push_back({.children = &node->v.document.children});
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            element(node->v.element);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            m_out += QString::fromUtf8(node->v.text.text).toHtmlEscaped();
            break;
        case GUMBO_NODE_COMMENT:
            break;
        }
    }

    void element(const GumboElement& element)
    {
        if (kDroppedElements.contains(element.tag)) {
            return;
        }
        if (!kKeptElements.contains(element.tag) || m_depth >= kMaxHtmlNesting) {
            // html, body, unknown elements and those too deep: their content only.
            m_open.push_back({.children = &element.children});
            return;
        }
        const QString name = QString::fromLatin1(gumbo_normalized_tagname(element.tag));
        m_out += QLatin1Char('<') + name + attributes(element) + QLatin1Char('>');
        if (kVoidElements.contains(element.tag)) {
            return;
        }
        ++m_depth;
        m_open.push_back(
            {.children = &element.children, .closing = QStringLiteral("</") + name + QLatin1Char('>'), .counts = true});
    }

    static QString attribute(const GumboElement& element, const char* name)
    {
        const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
        return found ? QString::fromUtf8(found->value) : QString();
    }

    static QString attributes(const GumboElement& element)
    {
        if (element.tag == GUMBO_TAG_A) {
            const QString href = attribute(element, "href").trimmed();
            return isOpenableLink(href) ? QStringLiteral(" href=\"%1\"").arg(href.toHtmlEscaped()) : QString();
        }
        if (element.tag == GUMBO_TAG_TD || element.tag == GUMBO_TAG_TH) {
            QString kept;
            for (const char* span : {"colspan", "rowspan"}) {
                bool number = false;
                const int value = attribute(element, span).toInt(&number);
                if (number && value > 1 && value < 1000) {
                    kept += QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(span)).arg(value);
                }
            }
            return kept;
        }
        return {};
    }

    std::vector<Open> m_open;
    int m_depth = 0;
    QString m_out;
};

} // namespace

bool isOpenableLink(const QString& href)
{
    const QUrl url(href, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("mailto")) {
        return !url.path().isEmpty();
    }
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

QString sanitizeMailHtml(const QString& html)
{
    const QByteArray utf8 = limitHtmlNesting(html.toUtf8());
    // The parse errors are not read, and each one copies the whole stack of
    // open elements.
    static const GumboOptions options = [] {
        auto withoutErrors = kGumboDefaultOptions;
        withoutErrors.max_errors = 0;
        return withoutErrors;
    }();
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
        gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size())),
        [](GumboOutput* parsed) { gumbo_destroy_output(&options, parsed); });
    Writer writer;
    writer.document(output->document);
    return writer.take();
}

} // namespace ostrel
