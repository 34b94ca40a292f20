/*
 * Checks the short size text of an attachment, from no text at zero or below up to megabytes.
 */
#include "features/mail/presentation/screen_logic/attachment_size_text.h"

#include <gtest/gtest.h>

#include <utility>

namespace ostrel {
namespace {

TEST(AttachmentSizeText, PicksTheUnitAtEachBoundary)
{
    // The unit is chosen before rounding: 1048575 is one byte short of a megabyte and gives
    // 1024KB. 1535 rounds down to 1KB, 1536 is exactly 1.5 and gives 2KB.
    const std::pair<qint64, const char*> cases[] = {
        {-5, ""},       {0, ""},         {1, "1B"},         {1023, "1023B"},    {1024, "1KB"},
        {1535, "1KB"},  {1536, "2KB"},   {1048575, "1024KB"}, {1048576, "1.0MB"}, {3565158, "3.4MB"},
    };
    for (const auto& [size, text] : cases) {
        EXPECT_EQ(attachmentSizeText(size), QString::fromLatin1(text)) << size;
    }
}

} // namespace
} // namespace ostrel
