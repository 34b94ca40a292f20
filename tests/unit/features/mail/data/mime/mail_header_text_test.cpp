/*
 * Checks the text written into outgoing mail headers: which values stay plain, how others become
 * UTF-8 encoded words, and how dates show their offset.
 */
#include "features/mail/data/mime/mail_header_text.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(MailHeaderText, LeavesPrintableAsciiAlone)
{
    EXPECT_EQ(unstructuredHeaderValue(u"Re: plans (v2) = final?"_qs), "Re: plans (v2) = final?");
}

TEST(MailHeaderText, EncodesWhatReadersWouldMisread)
{
    // Plain ASCII, yet it begins like an encoded word, so it has to be encoded.
    EXPECT_EQ(unstructuredHeaderValue(u"=?x?"_qs), "=?UTF-8?Q?=3D=3Fx=3F?=");
    EXPECT_EQ(unstructuredHeaderValue(QString::fromUtf8("a_b é")), "=?UTF-8?Q?a=5Fb_=C3=A9?=");
}

TEST(MailHeaderText, NeverSplitsACharacterAcrossWords)
{
    const auto value = unstructuredHeaderValue(QString(40, QChar(0x20AC))); // 40 × "€", 9 encoded bytes each
    const auto words = value.split('\n');
    ASSERT_GT(words.size(), 1);
    for (auto word : words) {
        word = word.trimmed();
        EXPECT_LE(word.size(), 75);
        // The wrapper "=?UTF-8?Q?" and "?=" takes 12 characters, leaving 63 of 75, or seven whole
        // euro signs; a remainder would mean a split character.
        EXPECT_EQ((word.size() - 12) % 9, 0) << word.constData();
    }
}

TEST(MailHeaderText, WritesDatesWithTheirOffset)
{
    EXPECT_EQ(mailDate(QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone(-(4 * 3600 + 1800)))),
              "Sun, 29 Mar 2026 02:30:00 -0430");
    EXPECT_EQ(mailDate(QDateTime(QDate(2026, 12, 1), QTime(23, 59, 59), QTimeZone(0))),
              "Tue, 01 Dec 2026 23:59:59 +0000");
}

} // namespace
} // namespace ostrel
