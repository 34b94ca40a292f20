/*
 * Checks how a draft is composed from an input, and how HTML and typed address lists are reduced
 * to plain values. composeDraft is run over pairs of body and signature: its two text forms are
 * compared with the case, and the other fields must come through unchanged. stripHtml and
 * parseAddresses are tested on their own, each input against one exact result.
 */
#include "features/mail/domain/draft_composer.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The lists and strings here all have content, so one that composeDraft failed to carry over would
// show up as empty.
DraftInput input(QString body, std::optional<QString> signature)
{
    return DraftInput{.to = {QStringLiteral("bob@example.org")},
                      .cc = {QStringLiteral("cy@example.org")},
                      .bcc = {QStringLiteral("di@example.org")},
                      .subject = QStringLiteral("Re: Plans"),
                      .body = std::move(body),
                      .signature = std::move(signature),
                      .kind = DraftKind::reply,
                      .inReplyTo = QStringLiteral("r1"),
                      .threadRemoteId = QStringLiteral("t1"),
                      .rfcInReplyTo = QStringLiteral("<r1@example.org>"),
                      .rfcReferences = {QStringLiteral("<r0@example.org>"), QStringLiteral("<r1@example.org>")},
                      .attachments = {DraftAttachmentData{.name = QStringLiteral("a.txt"), .bytes = "hello"}}};
}

struct ComposeCase {
    const char* name;
    QString body;
    std::optional<QString> signature;
    QString plainText;
    // No value means that the draft must have no HTML form at all, which is expected where the
    // signature is absent or blank.
    std::optional<QString> html;
};

void PrintTo(const ComposeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ComposeDraft : public ::testing::TestWithParam<ComposeCase> { };

TEST_P(ComposeDraft, AddsSignatureBelowSeparatorAndCopiesEverythingElse)
{
    const auto& c = GetParam();
    const auto draft = composeDraft(input(c.body, c.signature));

    EXPECT_EQ(draft.plainText, c.plainText);
    EXPECT_EQ(draft.html, c.html);

    // A fresh input is built because the first one was a temporary. Body and signature are not
    // compared again, as they end up in the two text forms checked above.
    auto expected = input(c.body, c.signature);
    EXPECT_EQ(draft.to, expected.to);
    EXPECT_EQ(draft.cc, expected.cc);
    EXPECT_EQ(draft.bcc, expected.bcc);
    EXPECT_EQ(draft.subject, expected.subject);
    EXPECT_EQ(draft.kind, expected.kind);
    EXPECT_EQ(draft.inReplyTo, expected.inReplyTo);
    EXPECT_EQ(draft.threadRemoteId, expected.threadRemoteId);
    EXPECT_EQ(draft.rfcInReplyTo, expected.rfcInReplyTo);
    EXPECT_EQ(draft.rfcReferences, expected.rfcReferences);
    EXPECT_EQ(draft.attachments, expected.attachments);
}

// The signature is trimmed, the body never: two blanks around hi survive in both forms. Plain text
// gets the signature without its tags, while the HTML form keeps them and escapes the body, so
// that a typed angle bracket cannot turn into a tag. A signature of white space counts as none and
// adds no separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeDraft,
    ::testing::Values(
        ComposeCase{"noSignature", " Hi <b>\n", std::nullopt, " Hi <b>\n", std::nullopt},
        ComposeCase{"blankSignature", "Hi", " \n\t ", "Hi", std::nullopt},
        ComposeCase{"escapedBodyAndRawSignature", "a < b\nc", "<b>Ann</b>", "a < b\nc\n\n-- \nAnn",
                    "<div>a &lt; b<br>c</div><br>-- <br><div><b>Ann</b></div>"},
        ComposeCase{"everyEscapedCharacter", "&<>\"'/", "Ann", "&<>\"'/\n\n-- \nAnn",
                    "<div>&amp;&lt;&gt;&quot;&#39;&#47;</div><br>-- <br><div>Ann</div>"},
        ComposeCase{"signatureTrimmedBodyNot", "  hi  ", "\n  <i>Ann</i>  \n", "  hi  \n\n-- \nAnn",
                    "<div>  hi  </div><br>-- <br><div><i>Ann</i></div>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StripCase {
    const char* name;
    QString html;
    QString expected;
};

void PrintTo(const StripCase& c, std::ostream* out)
{
    *out << c.name;
}

class StripHtml : public ::testing::TestWithParam<StripCase> { };

TEST_P(StripHtml, GivesReadablePlainText)
{
    EXPECT_EQ(stripHtml(GetParam().html), GetParam().expected);
}

// The cases fix an order of steps. Tags go before entities are decoded, or the bold tag spelled
// with entities would vanish. The ampersand entity is decoded last, or escapedEntityDecodedOnce
// would be decoded twice and end as a bare angle bracket. Breaks and block ends become newlines,
// runs of three or more shrink to two, and the outer white space is cut, which is why the leading
// nbsp leaves nothing behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripHtml,
    ::testing::Values(StripCase{"paragraphs", "<p>Hi</p><p>There</p>", "Hi\nThere"},
                      StripCase{"selfClosingBreakAnyCase", "A<BR/>B", "A\nB"},
                      StripCase{"breakWithSpace", "A<br   />B<br>C", "A\nB\nC"},
                      StripCase{"escapedEntityDecodedOnce", "x&amp;lt;y", "x&lt;y"},
                      StripCase{"emptyBlocksFold", "<div></div><div></div><div>z</div>", "z"},
                      StripCase{"blockEndsAnyCase", "<LI>one</LI><li>two</Li><H2>Head</h2>", "one\ntwo\nHead"},
                      StripCase{"tagsWithAttributesAcrossLines", "<a\nhref=\"x\">Ann</a> <span style='c'>B</span>",
                                "Ann B"},
                      StripCase{"sixEntities", "&nbsp;&lt;&gt;&quot;&#39;&amp;!", "<>\"'&!"},
                      StripCase{"otherEntitiesStay", "&copy; &#47; &eacute;", "&copy; &#47; &eacute;"},
                      StripCase{"threeOrMoreNewlinesBecomeTwo", "a<br><br><br><br>b\n\n\nc\n\nd", "a\n\nb\n\nc\n\nd"},
                      StripCase{"entityMadeTagIsKept", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
                      StripCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseAddresses, SplitsAtCommasAndSemicolonsAndDropsEmptyPieces)
{
    // The text splits into five pieces, and the two that are blank and the one that is empty are
    // dropped.
    EXPECT_EQ(parseAddresses(QStringLiteral(" ann; ,bob,, ")), (QStringList{"ann", "bob"}));
    EXPECT_EQ(parseAddresses(QString()), QStringList());
    // A display name stays with its address, and the same mailbox written in two ways is kept
    // twice, in the order typed.
    EXPECT_EQ(parseAddresses(QStringLiteral("Ann Lee <ann@x.example>;bob@y.example;ann@x.example")),
              (QStringList{"Ann Lee <ann@x.example>", "bob@y.example", "ann@x.example"}));
}

} // namespace
} // namespace ostrel
