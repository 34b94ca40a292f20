#include "core/html/html_nesting_limit.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct NestingCase {
    const char* name;
    QByteArray html;
    int maxDepth;
    QByteArray kept;
};

class LimitHtmlNesting : public ::testing::TestWithParam<NestingCase> { };

TEST_P(LimitHtmlNesting, DropsTheStartTagsPastTheDepth)
{
    EXPECT_EQ(limitHtmlNesting(GetParam().html, GetParam().maxDepth).toStdString(), GetParam().kept.toStdString());
}

// Cases whose result equals the input keep everything: closed elements free
// their level again.
INSTANTIATE_TEST_SUITE_P(
    Html, LimitHtmlNesting,
    ::testing::Values(
        NestingCase{"deeper_start_tags_go_their_text_stays", "<div><span><b>x</b></span></div>", 2,
                    "<div><span>x</b></span></div>"},
        NestingCase{"closed_elements_free_their_level", "<p>a</p><div><i>b</i></div><p>c</p>", 2,
                    "<p>a</p><div><i>b</i></div><p>c</p>"},
        NestingCase{"deep_part_then_normal_again", "<q><q><q>deep</q></q></q><b>after</b>", 2,
                    "<q><q>deep</q></q></q><b>after</b>"},
        NestingCase{"unclosed_siblings_close_each_other",
                    "<p>a<p>b<div>c</div><ul><li>d<li>e</ul><table><tr><td>f<td>g<tr><td>h</table>", 3,
                    "<p>a<p>b<div>c</div><ul><li>d<li>e</ul><table><tr><td>f<td>g<tr><td>h</table>"},
        NestingCase{"void_elements_open_nothing", "<p>a<br>b<img src=x><hr>c<BR/>d</p>", 1,
                    "<p>a<br>b<img src=x><hr>c<BR/>d</p>"},
        NestingCase{"one_html_head_and_body", "<html><head></head><body><p>a</body></html><body><p>b", 2,
                    "<html><head></head><body><p>a</body></html><body><p>b"},
        NestingCase{"void_names_inside_svg_stay_open", "<svg><input><input><input>", 2, "<svg><input>"},
        // The parser clones a formatting element into the block that its
        // misplaced end tag closes, so these count as still open.
        NestingCase{"misnested_formatting_counts_open", "<b><div></b><b><div></b>", 3, "<b><div></b><b></b>"},
        NestingCase{"block_end_does_not_close_formatting_inside", "<div><b></div><div>", 2, "<div><b></div>"},
        NestingCase{"cell_end_closes_its_formatting", "<table><tr><td><b>x</td><td>y</td></tr></table>", 4,
                    "<table><tr><td><b>x</td><td>y</td></tr></table>"},
        NestingCase{"end_tag_not_seen_past_a_table", "<div><table></div><div>", 2, "<div><table></div>"},
        // The list item closes the paragraph around the element: the end
        // tag finds none, and the element and the item stay open.
        NestingCase{"end_tag_of_an_element_closed_before", "<p><x><dd></p><p>", 3, "<p><x><dd></p>"},
        NestingCase{"tag_names_by_the_tokenizer", "<DIV\tclass=a><Div/><x-y>z", 2, "<DIV\tclass=a><Div/>z"},
        NestingCase{"unterminated_tag", "<div><div", 1, "<div>"},
        NestingCase{"no_tag_made_of_what_is_left", "<div><<span>b>c</<span>i>", 1, "<div><<!---->b>c</<!---->i>"},
        NestingCase{"no_tags", "a < b <> c </ d", 0, "a < b <> c </ d"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel
