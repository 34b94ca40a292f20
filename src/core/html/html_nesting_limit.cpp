#include "core/html/html_nesting_limit.h"

#include <QSet>

#include <gumbo.h>

#include <vector>

namespace ostrel {

namespace {

// Elements the parser never leaves open (HTML's void elements).
const QSet<GumboTag> kVoidElements = {
    GUMBO_TAG_AREA, GUMBO_TAG_BASE,   GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,    GUMBO_TAG_COL,
    GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR,       GUMBO_TAG_IMAGE,   GUMBO_TAG_IMG,   GUMBO_TAG_INPUT,
    GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META,     GUMBO_TAG_PARAM,   GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK,
    GUMBO_TAG_WBR,
};

// There is one of each: a second start tag only adds attributes, and their
// end tags close nothing.
const QSet<GumboTag> kSingleElements = {GUMBO_TAG_HTML, GUMBO_TAG_HEAD, GUMBO_TAG_BODY};

// Formatting elements: closed by something else, the parser opens them again
// at the next text (HTML's list of active formatting elements).
const QSet<GumboTag> kFormattingElements = {
    GUMBO_TAG_A,     GUMBO_TAG_B,      GUMBO_TAG_BIG,    GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT, GUMBO_TAG_I,
    GUMBO_TAG_NOBR,  GUMBO_TAG_S,      GUMBO_TAG_SMALL,  GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT,
    GUMBO_TAG_U,
};

// Elements that end what the parser reopens: formatting opened inside one is
// forgotten when it closes.
const QSet<GumboTag> kFormattingBarriers = {
    GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_APPLET, GUMBO_TAG_OBJECT, GUMBO_TAG_MARQUEE,
    GUMBO_TAG_TEMPLATE,
};

// Elements that the end tag of an element around them closes too (HTML's
// implied end tags).
const QSet<GumboTag> kImpliedEnds = {
    GUMBO_TAG_P,  GUMBO_TAG_LI, GUMBO_TAG_DD, GUMBO_TAG_DT,  GUMBO_TAG_OPTION, GUMBO_TAG_OPTGROUP,
    GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT, GUMBO_TAG_RTC,
};

// Table parts: their end tags close the cells, rows and sections inside.
const QSet<GumboTag> kTableParts = {
    GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH,
    GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP,
};

// HTML's special elements: the end tag of any other element does not look
// past one of them.
const QSet<GumboTag> kSpecialElements = {
    GUMBO_TAG_ADDRESS, GUMBO_TAG_APPLET,  GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,  GUMBO_TAG_ASIDE,   GUMBO_TAG_BASE,
    GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,  GUMBO_TAG_BR,      GUMBO_TAG_BUTTON,
    GUMBO_TAG_CAPTION, GUMBO_TAG_CENTER,  GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP, GUMBO_TAG_DD,      GUMBO_TAG_DETAILS,
    GUMBO_TAG_DIR,     GUMBO_TAG_DIV,     GUMBO_TAG_DL,       GUMBO_TAG_DT,       GUMBO_TAG_EMBED,   GUMBO_TAG_FIELDSET,
    GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_FORM,     GUMBO_TAG_FRAME,   GUMBO_TAG_FRAMESET,
    GUMBO_TAG_H1,      GUMBO_TAG_H2,      GUMBO_TAG_H3,       GUMBO_TAG_H4,       GUMBO_TAG_H5,      GUMBO_TAG_H6,
    GUMBO_TAG_HEAD,    GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP,   GUMBO_TAG_HR,       GUMBO_TAG_HTML,    GUMBO_TAG_IFRAME,
    GUMBO_TAG_IMG,     GUMBO_TAG_INPUT,   GUMBO_TAG_ISINDEX,  GUMBO_TAG_LI,       GUMBO_TAG_LINK,    GUMBO_TAG_LISTING,
    GUMBO_TAG_MAIN,    GUMBO_TAG_MARQUEE, GUMBO_TAG_MENU,     GUMBO_TAG_META,     GUMBO_TAG_NAV,     GUMBO_TAG_NOEMBED,
    GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT, GUMBO_TAG_OL,       GUMBO_TAG_P,       GUMBO_TAG_PARAM,
    GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,   GUMBO_TAG_SCRIPT,   GUMBO_TAG_SECTION,  GUMBO_TAG_SELECT,  GUMBO_TAG_SOURCE,
    GUMBO_TAG_STYLE,   GUMBO_TAG_SUMMARY, GUMBO_TAG_TABLE,    GUMBO_TAG_TBODY,    GUMBO_TAG_TD,      GUMBO_TAG_TEMPLATE,
    GUMBO_TAG_TEXTAREA, GUMBO_TAG_TFOOT,  GUMBO_TAG_TH,       GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,   GUMBO_TAG_TR,
    GUMBO_TAG_TRACK,   GUMBO_TAG_UL,      GUMBO_TAG_WBR,      GUMBO_TAG_XMP,      GUMBO_TAG_MI,      GUMBO_TAG_MO,
    GUMBO_TAG_MN,      GUMBO_TAG_MS,      GUMBO_TAG_MTEXT,    GUMBO_TAG_ANNOTATION_XML, GUMBO_TAG_FOREIGNOBJECT,
    GUMBO_TAG_DESC,
};

// Start tags that close an open paragraph.
const QSet<GumboTag> kParagraphClosers = {
    GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER, GUMBO_TAG_DETAILS,
    GUMBO_TAG_DIR,     GUMBO_TAG_DIV,     GUMBO_TAG_DL,     GUMBO_TAG_FIELDSET,   GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
    GUMBO_TAG_FOOTER,  GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP, GUMBO_TAG_MAIN,       GUMBO_TAG_MENU,   GUMBO_TAG_NAV,
    GUMBO_TAG_OL,      GUMBO_TAG_P,       GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,   GUMBO_TAG_UL,     GUMBO_TAG_H1,
    GUMBO_TAG_H2,      GUMBO_TAG_H3,      GUMBO_TAG_H4,     GUMBO_TAG_H5,         GUMBO_TAG_H6,     GUMBO_TAG_PRE,
    GUMBO_TAG_LISTING, GUMBO_TAG_FORM,    GUMBO_TAG_LI,     GUMBO_TAG_DD,         GUMBO_TAG_DT,
};

const QSet<GumboTag> kCells = {GUMBO_TAG_TD, GUMBO_TAG_TH};
const QSet<GumboTag> kDefinitionParts = {GUMBO_TAG_DD, GUMBO_TAG_DT};

bool isAsciiLetter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Where the tokenizer ends a tag name.
bool endsTagName(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == '/' || byte == '>';
}

// The open elements as the parser would have them, or deeper.
class OpenElements {
public:
    explicit OpenElements(int maxDepth)
        : m_maxDepth(maxDepth)
    {
    }

    // Whether the parser may see this start tag: false when its element
    // would be too deep.
    bool start(const QByteArray& name, GumboTag tag)
    {
        if (m_foreign == 0 && (kSingleElements.contains(tag) || kVoidElements.contains(tag))) {
            return true;
        }
        const auto closed = closedBy(tag);
        if (qsizetype(m_open.size()) - closed >= m_maxDepth) {
            return false;
        }
        pop(closed);
        m_open.push_back({name, tag});
        if (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH) {
            ++m_foreign;
        }
        return true;
    }

    void end(const QByteArray& name, GumboTag tag)
    {
        if (m_open.empty() || (m_foreign == 0 && kSingleElements.contains(tag))) {
            return;
        }
        if (kTableParts.contains(tag)) {
            pop(closedByTablePartEnd(name));
        } else if (kSpecialElements.contains(tag)) {
            pop(closedAcross(name, kImpliedEnds));
        } else if (m_open.back().name == name) {
            // Any other end tag closes only the innermost element: elsewhere
            // the parser may keep it open (a special element in the way) or
            // clone formatting into what it closes (the adoption agency).
            pop(1);
        }
    }

private:
    struct Element {
        QByteArray name;
        GumboTag tag;
    };

    GumboTag innermost() const { return m_open.empty() ? GUMBO_TAG_UNKNOWN : m_open.back().tag; }

    // How many innermost elements this start tag closes, counting only those
    // it certainly closes: a sibling it ends that is the innermost element.
    qsizetype closedBy(GumboTag tag) const
    {
        if (m_foreign > 0) {
            // SVG and MathML elements of these names are no siblings.
            return 0;
        }
        const auto top = innermost();
        const bool sibling = (kParagraphClosers.contains(tag) && top == GUMBO_TAG_P)
            || (tag == GUMBO_TAG_LI && top == GUMBO_TAG_LI)
            || (kDefinitionParts.contains(tag) && kDefinitionParts.contains(top)) || (tag == GUMBO_TAG_TR && top == tag);
        if (sibling) {
            return 1;
        }
        if ((kCells.contains(tag) || tag == GUMBO_TAG_TR) && kCells.contains(top)) {
            const bool rowToo = tag == GUMBO_TAG_TR && m_open.size() > 1 && m_open[m_open.size() - 2].tag == tag;
            return rowToo ? 2 : 1;
        }
        return 0;
    }

    // How many innermost elements the end tag `name` closes when only those
    // listed may stand above its element.
    qsizetype closedAcross(const QByteArray& name, const QSet<GumboTag>& crossed) const
    {
        for (auto index = m_open.size(); index-- > 0;) {
            if (m_open[index].name == name) {
                return qsizetype(m_open.size() - index);
            }
            if (!crossed.contains(m_open[index].tag)) {
                return 0;
            }
        }
        return 0;
    }

    // The end tag of a table part closes the parts, cells and implied ends
    // inside it, and formatting inside a cell that closes with it (a cell
    // ends the formatting opened in it).
    qsizetype closedByTablePartEnd(const QByteArray& name) const
    {
        bool formattingAbove = false;
        for (auto index = m_open.size(); index-- > 0;) {
            const auto& element = m_open[index];
            if (element.name == name) {
                const bool ends = !formattingAbove || kFormattingBarriers.contains(element.tag);
                return ends ? qsizetype(m_open.size() - index) : 0;
            }
            if (kFormattingElements.contains(element.tag)) {
                formattingAbove = true;
            } else if (kFormattingBarriers.contains(element.tag)) {
                formattingAbove = false;
            } else if (!kTableParts.contains(element.tag) && !kImpliedEnds.contains(element.tag)) {
                return 0;
            }
        }
        return 0;
    }

    void pop(qsizetype count)
    {
        for (; count > 0; --count) {
            const auto tag = m_open.back().tag;
            if (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH) {
                --m_foreign;
            }
            m_open.pop_back();
        }
    }

    int m_maxDepth;
    std::vector<Element> m_open;
    // SVG and MathML elements open: inside them every element stays open
    // until closed, void HTML names included.
    int m_foreign = 0;
};

} // namespace

QByteArray limitHtmlNesting(QByteArrayView html, int maxDepth)
{
    OpenElements open(maxDepth);
    QByteArray kept;
    qsizetype copied = 0;
    qsizetype at = 0;
    while ((at = html.indexOf('<', at)) >= 0) {
        const bool endTag = at + 1 < html.size() && html[at + 1] == '/';
        const qsizetype nameStart = at + (endTag ? 2 : 1);
        if (nameStart >= html.size() || !isAsciiLetter(html[nameStart])) {
            ++at;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < html.size() && !endsTagName(html[nameEnd])) {
            ++nameEnd;
        }
        // The first '>' ends the tag at the latest; a quoted one inside an
        // attribute only makes what follows count as more tags.
        const auto close = html.indexOf('>', nameEnd);
        const qsizetype tagEnd = close < 0 ? html.size() : close + 1;
        const auto name = html.sliced(nameStart, nameEnd - nameStart).toByteArray().toLower();
        const auto tag = gumbo_tagn_enum(name.constData(), static_cast<unsigned int>(name.size()));
        if (endTag) {
            open.end(name, tag);
        } else if (!open.start(name, tag)) {
            kept += html.sliced(copied, at - copied);
            // A '<' left before the dropped tag must not open a tag with what
            // follows it: an empty comment stands between them.
            if (kept.endsWith('<') || kept.endsWith("</")) {
                kept += "<!---->";
            }
            copied = tagEnd;
        }
        at = tagEnd;
    }
    if (copied == 0) {
        return html.toByteArray();
    }
    kept += html.sliced(copied);
    return kept;
}

} // namespace ostrel
