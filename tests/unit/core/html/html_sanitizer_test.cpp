/*
 * Runs sanitizeMailHtml over small mail bodies and compares the result text exactly, so a change
 * in how a tag, attribute or entity is written fails too. Each table case takes one kind of
 * content, such as images, styles or links. The last test builds its input from kMaxHtmlNesting
 * and checks both sides of that limit.
 */
#include "core/html/html_sanitizer.h"

#include "core/html/html_nesting_limit.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// GoogleTest appends the name to the test's own, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct SanitizeCase {
    const char* name;
    QString html;
    QString kept;
};

class SanitizeMailHtml : public ::testing::TestWithParam<SanitizeCase> { };

TEST_P(SanitizeMailHtml, KeepsOnlyInertStructure)
{
    // Compared as std::string, which GoogleTest prints as readable text on a mismatch.
    EXPECT_EQ(sanitizeMailHtml(GetParam().html).toStdString(), GetParam().kept.toStdString());
}

// The kept text is that of the parsed tree, not of the input: a table gains its tbody, and the
// open p, b and div get end tags from the inside out. A link whose scheme is refused keeps its
// element and text and loses only the href, as with javascript, file and cid here.
INSTANTIATE_TEST_SUITE_P(
    Mail, SanitizeMailHtml,
    ::testing::Values(
        SanitizeCase{"structure", QStringLiteral("<p>Hi <b>Ann</b>,<br>see <em>below</em>.</p><ul><li>one</li></ul>"),
                     QStringLiteral("<p>Hi <b>Ann</b>,<br>see <em>below</em>.</p><ul><li>one</li></ul>")},
        SanitizeCase{"images_are_nothing",
                     QStringLiteral("<p>a<img src=\"https://t.example/p.gif\" width=1>b<picture><source "
                                    "srcset=\"https://t.example/x.webp\"><img src=x></picture>c</p>"),
                     QStringLiteral("<p>abc</p>")},
        SanitizeCase{"styles_and_imports_go",
                     QStringLiteral("<html><head><style>@import url(https://t.example/a.css);</style>"
                                    "<link rel=stylesheet href=https://t.example/b.css></head>"
                                    "<body style=\"background:url(https://t.example/bg.png)\">"
                                    "<div style=\"background-image:url('https://t.example/c.png')\">x</div></body></html>"),
                     QStringLiteral("<div>x</div>")},
        SanitizeCase{"active_content_goes",
                     QStringLiteral("<script>alert(1)</script><iframe src=https://t.example></iframe>"
                                    "<object data=x></object><form action=https://t.example><input></form>"
                                    "<video src=v poster=https://t.example/p.png></video>ok"),
                     QStringLiteral("ok")},
        SanitizeCase{"links_by_scheme",
                     QStringLiteral("<a href=\"https://example.com/a?b=1&amp;c=2\">web</a> <a href=\"javascript:x()\">js</a> "
                                    "<a href=\"mailto:ann@example.com\">mail</a> <a href=\"file:///etc/passwd\">file</a> "
                                    "<a href=\"cid:part1\" onclick=\"x()\">cid</a>"),
                     QStringLiteral("<a href=\"https://example.com/a?b=1&amp;c=2\">web</a> <a>js</a> "
                                    "<a href=\"mailto:ann@example.com\">mail</a> <a>file</a> <a>cid</a>")},
        SanitizeCase{"attributes_dropped_but_spans",
                     QStringLiteral("<table background=\"https://t.example/t.png\"><tr><td colspan=\"2\" "
                                    "onmouseover=\"x\" style=\"color:red\">a</td></tr></table>"),
                     QStringLiteral("<table><tbody><tr><td colspan=\"2\">a</td></tr></tbody></table>")},
        SanitizeCase{"text_stays_text",
                     QStringLiteral("<p>1 &lt; 2 &amp;&amp; &lt;script&gt;</p><!-- <img src=x> -->"),
                     QStringLiteral("<p>1 &lt; 2 &amp;&amp; &lt;script&gt;</p>")},
        SanitizeCase{"base_and_meta_go",
                     QStringLiteral("<base href=\"https://t.example/\"><meta http-equiv=refresh "
                                    "content=\"0;url=https://t.example\"><p>x</p>"),
                     QStringLiteral("<p>x</p>")},
        SanitizeCase{"unclosed_markup", QStringLiteral("<div><b>bold<p>para"),
                     QStringLiteral("<div><b>bold<p>para</p></b></div>")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SanitizeDeepMailHtml, KeepsTheLevelsAboveTheLimitAndTheTextBelowIt)
{
    // Derived from the limit, so the test still goes 100 levels past it when the constant changes.
    const auto levels = kMaxHtmlNesting + 100;
    const auto html = QStringLiteral("<blockquote>").repeated(levels) + QStringLiteral("deep")
        + QStringLiteral("</blockquote>").repeated(levels) + QStringLiteral("<p>after</p>");

    const auto kept = sanitizeMailHtml(html);

    // Equal counts show that the output is balanced, although 100 more tags of each kind went in.
    EXPECT_EQ(kept.count(QStringLiteral("<blockquote>")), kMaxHtmlNesting);
    EXPECT_EQ(kept.count(QStringLiteral("</blockquote>")), kMaxHtmlNesting);
    EXPECT_TRUE(kept.contains(QStringLiteral("<blockquote>deep</blockquote>")));
    // The surplus end tags must leave nothing open or closed too much: a paragraph still inside a
    // quote would have another end tag after it.
    EXPECT_TRUE(kept.endsWith(QStringLiteral("</blockquote><p>after</p>")));
}

} // namespace
} // namespace ostrel
