/*
 * Checks the functions that turn a received message into the start of a reply or forward. The
 * small ones are tested first: subject prefixes, the date and sender phrases, the quoted text and
 * the forward block. The rest covers buildReplySeed, which combines their results with recipients
 * and threading ids. It takes a stored header that is always given and a full message that may be
 * missing, and much of the testing concerns what is used when one of them lacks a value.
 */
#include "features/mail/domain/reply_builder.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const QString kOwn = QStringLiteral("ann@example.com");

struct SubjectCase {
    // Absent and empty are separate inputs, though both must give a bare prefix.
    std::optional<QString> subject;
    QString reply;
    QString forward;
};

// Prints (absent) for a missing subject, so a failure tells it apart from an empty one.
void PrintTo(const SubjectCase& c, std::ostream* out)
{
    *out << c.subject.value_or(QStringLiteral("(absent)")).toStdString();
}

class ReplySubjects : public ::testing::TestWithParam<SubjectCase> { };

TEST_P(ReplySubjects, FoldPrefixChainsIntoOne)
{
    const auto& c = GetParam();
    EXPECT_EQ(replySubject(c.subject), c.reply);
    EXPECT_EQ(forwardSubject(c.subject), c.forward);
}

// Only leading prefixes of the same kind are folded, in any case, with or without a space before
// the colon, and including the German AW and WG. For "  Re : Re: Fwd: Re: x" the reply trims the
// ends, drops the two leading reply prefixes, stops at Fwd: and gives "Re: Fwd: Re: x"; the
// forward finds no forward prefix in front and keeps the whole trimmed text. "Regarding:" is no
// prefix. When nothing remains, the result has no trailing space.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplySubjects,
    ::testing::Values(SubjectCase{QStringLiteral("RE: aw: Re:Hello"), "Re: Hello", "Fwd: RE: aw: Re:Hello"},
                      SubjectCase{std::nullopt, "Re:", "Fwd:"},
                      SubjectCase{QString(), "Re:", "Fwd:"},
                      SubjectCase{QStringLiteral("Fwd: Hi"), "Re: Fwd: Hi", "Fwd: Hi"},
                      SubjectCase{QStringLiteral("FW: Hi"), "Re: FW: Hi", "Fwd: Hi"},
                      SubjectCase{QStringLiteral("wg: fwd : FW:Hi  "), "Re: wg: fwd : FW:Hi", "Fwd: Hi"},
                      SubjectCase{QStringLiteral("  Re : Re: Fwd: Re: x"), "Re: Fwd: Re: x",
                                  "Fwd: Re : Re: Fwd: Re: x"},
                      SubjectCase{QStringLiteral("Regarding: plans"), "Re: Regarding: plans",
                                  "Fwd: Regarding: plans"},
                      SubjectCase{QStringLiteral("Re:"), "Re:", "Fwd: Re:"}));

struct DateCase {
    QDateTime date;
    QString expected;
};

void PrintTo(const DateCase& c, std::ostream* out)
{
    *out << c.expected.toStdString();
}

class LocalTimeDatePhrase : public ::testing::TestWithParam<DateCase> { };

TEST_P(LocalTimeDatePhrase, WritesLocalDateAndTime)
{
    EXPECT_EQ(datePhrase(GetParam().date), GetParam().expected);
    // An instant given in another zone is written in local time.
    EXPECT_EQ(datePhrase(GetParam().date.toUTC()), GetParam().expected);
}

// The dates are built without a zone and so mean local time, which lets the expected text hold on
// a machine in another zone. Hours have no leading zero but minutes have two digits, and seconds
// are cut off, not rounded: 23:59:59 reads 23:59.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalTimeDatePhrase,
    ::testing::Values(DateCase{QDateTime(QDate(2026, 1, 5), QTime(14, 3)), "2026-01-05 at 14:03"},
                      DateCase{QDateTime(QDate(2026, 1, 5), QTime(7, 8)), "2026-01-05 at 7:08"},
                      DateCase{QDateTime(QDate(2025, 3, 7), QTime(9, 5)), "2025-03-07 at 9:05"},
                      DateCase{QDateTime(QDate(2026, 12, 31), QTime(0, 0)), "2026-12-31 at 0:00"},
                      DateCase{QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59)), "2026-07-01 at 23:59"}));

TEST(LocalTimeDatePhraseAbsent, ReadsAnEarlierDate)
{
    EXPECT_EQ(datePhrase(std::nullopt), QStringLiteral("an earlier date"));
}

TEST(ReplyBuilder, SenderPhraseNamesTheSenderWhenItHasAName)
{
    EXPECT_EQ(senderPhrase(QStringLiteral("bo@x.example"), QStringLiteral("Bo Lind")),
              QStringLiteral("Bo Lind <bo@x.example>"));
    // An empty name counts as no name, so there are no angle brackets around the address.
    EXPECT_EQ(senderPhrase(QStringLiteral("bo@x.example"), QString()), QStringLiteral("bo@x.example"));
    EXPECT_EQ(senderPhrase(QStringLiteral("bo@x.example"), std::nullopt), QStringLiteral("bo@x.example"));
}

TEST(ReplyBuilder, QuotePlainPrefixesEveryLine)
{
    // The text splits at each newline into "one", an empty line, "> two" and a final empty line.
    // Each gets its own mark, so the blank lines become "> " and the line already quoted gains a
    // second level.
    EXPECT_EQ(quotePlain(QStringLiteral("bo@x.example"), QStringLiteral("Bo"), std::nullopt,
                         QStringLiteral("one\n\n> two\n")),
              QStringLiteral("On an earlier date, Bo <bo@x.example> wrote:\n> one\n> \n> > two\n> "));
    // Even an empty text gives one quoted line, since splitting it yields a single empty line.
    EXPECT_EQ(quotePlain(QStringLiteral("bo@x.example"), std::nullopt, std::nullopt, QString()),
              QStringLiteral("On an earlier date, bo@x.example wrote:\n> "));
}

TEST(ReplyBuilder, ForwardBlockListsSenderDateAndSubject)
{
    // Unlike a quoted reply, the forwarded body follows the blank line without any marks.
    EXPECT_EQ(forwardBlockPlain(QStringLiteral("bo@x.example"), QStringLiteral("Bo"), std::nullopt,
                                QStringLiteral("Plans"), QStringLiteral("Body\nmore")),
              QStringLiteral("---------- Forwarded message ----------\nFrom: Bo <bo@x.example>\n"
                             "Date: an earlier date\nSubject: Plans\n\nBody\nmore"));
    // An empty subject still gets its Subject line; the absent one in the next check leaves the
    // line out.
    EXPECT_EQ(forwardBlockPlain(QStringLiteral("bo@x.example"), std::nullopt, std::nullopt, QString(), QString()),
              QStringLiteral("---------- Forwarded message ----------\nFrom: bo@x.example\n"
                             "Date: an earlier date\nSubject: \n\n"));
    EXPECT_EQ(forwardBlockPlain(QStringLiteral("bo@x.example"), std::nullopt, std::nullopt, std::nullopt,
                                QStringLiteral("B")),
              QStringLiteral("---------- Forwarded message ----------\nFrom: bo@x.example\n"
                             "Date: an earlier date\n\nB"));
}

class BuildReplySeed : public ::testing::Test {
protected:
    // Supplies the sender, subject, thread id and preview that a seed can be built from even
    // without the full message. The missing sentAt keeps the date phrase fixed.
    StoredMessage m_header{.accountId = kOwn,
                           .remoteId = QStringLiteral("r1"),
                           .threadId = QStringLiteral("t1"),
                           .fromAddress = QStringLiteral("bo@x.example"),
                           .fromDisplay = QStringLiteral("Bo"),
                           .subject = QStringLiteral("Plans"),
                           .preview = QStringLiteral("Preview text"),
                           .sentAt = std::nullopt};
    // The recipients are chosen to collide: the user appears in To and Cc in different case, the
    // sender appears in both as well, and Cy is listed twice.
    MailMessage m_full{.remoteId = QStringLiteral("r1"),
                       .fromAddress = QStringLiteral("bo@x.example"),
                       .plainText = QStringLiteral("Full text\n"),
                       .to = {QStringLiteral("ANN@Example.com"), QStringLiteral("Cy@x.example"),
                              QStringLiteral("bo@x.example"), QStringLiteral("cy@x.example")},
                       .cc = {QStringLiteral("Di@x.example"), QStringLiteral("BO@X.example"),
                              QStringLiteral("ann@example.com")},
                       .rfcMessageId = QStringLiteral("<r1@x.example>"),
                       .references = {QStringLiteral("<r0@x.example>")}};
};

TEST_F(BuildReplySeed, ReplyAnswersTheSenderAndQuotesTheFullText)
{
    // Two kinds of id end up in the seed: inReplyTo holds the provider's remote id, while
    // rfcInReplyTo holds the message's RFC id. That RFC id is also appended to the references the
    // message already had, giving r0, then r1.
    const auto seed = buildReplySeed(m_full, DraftKind::reply, m_header, kOwn);

    EXPECT_EQ(seed, (ReplySeed{.kind = DraftKind::reply,
                               .accountId = kOwn,
                               .to = {QStringLiteral("bo@x.example")},
                               .cc = {},
                               .subject = QStringLiteral("Re: Plans"),
                               .quoted
                               = QStringLiteral("On an earlier date, Bo <bo@x.example> wrote:\n> Full text\n> "),
                               .inReplyTo = QStringLiteral("r1"),
                               .threadRemoteId = QStringLiteral("t1"),
                               .rfcInReplyTo = QStringLiteral("<r1@x.example>"),
                               .rfcReferences = {QStringLiteral("<r0@x.example>"), QStringLiteral("<r1@x.example>")},
                               .forwardOf = std::nullopt}));
}

TEST_F(BuildReplySeed, ReplyAllLeavesOutTheUserAndRepeatsNoSender)
{
    // The own address is passed in yet another case, so it matches only if case is ignored. To
    // starts with bo; ANN is dropped as the user, Cy is added, the second bo is dropped, and cy is
    // added again. From Cc only Di is left, as the other two are the sender and the user.
    const auto seed = buildReplySeed(m_full, DraftKind::replyAll, m_header, QStringLiteral("Ann@Example.COM"));

    // Lower-cased, in order, duplicates kept; the sender stays first in To.
    EXPECT_EQ(seed.to, (QStringList{"bo@x.example", "cy@x.example", "cy@x.example"}));
    EXPECT_EQ(seed.cc, (QStringList{"di@x.example"}));
    EXPECT_EQ(seed.subject, QStringLiteral("Re: Plans"));
}

TEST_F(BuildReplySeed, ForwardQuotesTheForwardBlockAndNamesTheSource)
{
    const auto seed = buildReplySeed(m_full, DraftKind::forward, m_header, kOwn);

    // A forward suggests no recipients, not even the sender.
    EXPECT_TRUE(seed.to.isEmpty());
    EXPECT_TRUE(seed.cc.isEmpty());
    EXPECT_EQ(seed.subject, QStringLiteral("Fwd: Plans"));
    EXPECT_EQ(seed.quoted, QStringLiteral("---------- Forwarded message ----------\nFrom: Bo <bo@x.example>\n"
                                          "Date: an earlier date\nSubject: Plans\n\nFull text\n"));
    EXPECT_EQ(seed.inReplyTo, QStringLiteral("r1"));
    // Set only for a forward; a reply leaves it empty, although inReplyTo names the same message
    // in both.
    EXPECT_EQ(seed.forwardOf, QStringLiteral("r1"));
    EXPECT_EQ(seed.rfcInReplyTo, QStringLiteral("<r1@x.example>"));
}

TEST_F(BuildReplySeed, WithoutTheFullMessageUsesTheHeaderAlone)
{
    const auto reply = buildReplySeed(std::nullopt, DraftKind::reply, m_header, kOwn);
    // The preview stands in for the text, and being a single line without a newline it gives one
    // quoted line.
    EXPECT_EQ(reply.quoted, QStringLiteral("On an earlier date, Bo <bo@x.example> wrote:\n> Preview text"));
    EXPECT_EQ(reply.rfcInReplyTo, std::nullopt);
    EXPECT_TRUE(reply.rfcReferences.isEmpty());

    // The other recipients are known only from the full message, so reply all falls back to the
    // sender alone.
    const auto replyAll = buildReplySeed(std::nullopt, DraftKind::replyAll, m_header, kOwn);
    EXPECT_EQ(replyAll.to, QStringList{"bo@x.example"});
    EXPECT_TRUE(replyAll.cc.isEmpty());
}

TEST_F(BuildReplySeed, BlankFullTextFallsBackToPreviewThenToNothing)
{
    // Whitespace alone counts as blank, so the preview is quoted instead of empty lines.
    m_full.plainText = QStringLiteral(" \n ");
    const auto fromPreview = buildReplySeed(m_full, DraftKind::reply, m_header, kOwn);
    EXPECT_TRUE(fromPreview.quoted.endsWith(QStringLiteral("wrote:\n> Preview text")));

    // With neither text nor preview the quote still has its heading and one empty marked line.
    m_full.plainText = std::nullopt;
    m_header.preview = std::nullopt;
    m_full.rfcMessageId = std::nullopt;
    const auto seed = buildReplySeed(m_full, DraftKind::reply, m_header, kOwn);
    EXPECT_TRUE(seed.quoted.endsWith(QStringLiteral("wrote:\n> ")));
    EXPECT_EQ(seed.rfcInReplyTo, std::nullopt);
    // Without an RFC id of its own the message adds nothing to the chain, but the references it
    // carried are still passed on.
    EXPECT_EQ(seed.rfcReferences, QStringList{"<r0@x.example>"});
}

} // namespace
} // namespace ostrel
