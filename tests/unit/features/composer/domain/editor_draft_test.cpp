#include "features/composer/domain/editor_draft.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const QDateTime kNow(QDate(2026, 1, 5), QTime(9, 30));

LocalDraft storedReply()
{
    LocalDraft draft;
    draft.id = QStringLiteral("d-1");
    draft.kind = DraftKind::forward;
    draft.inReplyTo = QStringLiteral("old");
    draft.threadRemoteId = QStringLiteral("t-old");
    draft.rfcReferences = {QStringLiteral("<old@x>")};
    draft.forwardOf = QStringLiteral("old");
    return draft;
}

ReplySeed seed()
{
    return ReplySeed {.kind = DraftKind::replyAll,
        .to = {QStringLiteral("a@x"), QStringLiteral("b@x")},
        .cc = {QStringLiteral("c@x")},
        .subject = QStringLiteral("Re: Hi"),
        .quoted = QStringLiteral("> hi"),
        .inReplyTo = QStringLiteral("m-9"),
        .threadRemoteId = std::nullopt,
        .rfcInReplyTo = QStringLiteral("<m9@x>"),
        .rfcReferences = {},
        .forwardOf = std::nullopt};
}

TEST(EditorDraft, FieldsStartFromADraftOrASeed)
{
    auto draft = storedReply();
    draft.to = {QStringLiteral("a@x"), QStringLiteral("b@x")};
    EXPECT_EQ(fieldsFromDraft(draft).to, QStringLiteral("a@x, b@x"));
    EXPECT_EQ(fieldsFromDraft(draft).subject, QString()) << "an absent subject is an empty field";

    const auto fromSeed = fieldsFromSeed(seed());
    EXPECT_EQ(fromSeed.cc, QStringLiteral("c@x"));
    EXPECT_EQ(fromSeed.body, QStringLiteral("\n\n> hi"));
    EXPECT_TRUE(isBlank(ComposerFields {.to = QStringLiteral(" "), .body = QStringLiteral("\n\t")}));
    EXPECT_FALSE(isBlank(fromSeed));
}

TEST(EditorDraft, TheSeedsReplyFieldsWinAndTheDraftFillsWhatTheSeedLacks)
{
    const auto built = buildEditorDraft(EditorDraftInput {
        .id = QStringLiteral("d-1"),
        .sender = QStringLiteral("me@x"),
        .status = QStringLiteral("outbox"),
        .fields = {.to = QStringLiteral("a@x; ,b@x"),
            .subject = QStringLiteral("  Re: Hi  "),
            .body = QStringLiteral(" body ")},
        .includeSignature = false,
        .attachmentPaths = {QStringLiteral("/f")},
        .draft = storedReply(),
        .seed = seed(),
        .now = kNow,
    });
    EXPECT_EQ(built.accountId, QStringLiteral("me@x"));
    EXPECT_EQ(built.to, (QStringList {QStringLiteral("a@x"), QStringLiteral("b@x")}));
    EXPECT_EQ(built.subject, QStringLiteral("Re: Hi"));
    EXPECT_EQ(built.body, QStringLiteral(" body ")) << "the body is kept exactly as typed";
    EXPECT_EQ(built.kind, DraftKind::replyAll);
    EXPECT_EQ(built.inReplyTo, QStringLiteral("m-9"));
    EXPECT_EQ(built.threadRemoteId, QStringLiteral("t-old"));
    EXPECT_EQ(built.rfcInReplyTo, QStringLiteral("<m9@x>"));
    EXPECT_EQ(built.rfcReferences, QStringList {QStringLiteral("<old@x>")});
    EXPECT_EQ(built.forwardOf, QStringLiteral("old"));
    EXPECT_FALSE(built.includeSignature);
    EXPECT_EQ(built.updatedAt, kNow);
    EXPECT_FALSE(built.sendAfter);
}

TEST(EditorDraft, ANewMessageIsFreshWithoutReplyFieldsOrSubject)
{
    const auto built = buildEditorDraft(EditorDraftInput {.id = QStringLiteral("d-2"),
        .sender = QStringLiteral("me@x"),
        .status = QStringLiteral("draft"),
        .fields = {.subject = QStringLiteral("   ")},
        .now = kNow});
    EXPECT_EQ(built.kind, DraftKind::fresh);
    EXPECT_FALSE(built.subject);
    EXPECT_FALSE(built.inReplyTo);
    EXPECT_TRUE(built.rfcReferences.isEmpty());
}

} // namespace
} // namespace ostrel
