/*
 * Checks encodeForm on one list of fields: a space becomes a plus, a literal plus becomes %2B so
 * the two stay distinct, and "ë" is escaped as its two UTF-8 bytes.
 */
#include "core/net/form_encoding.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(FormEncoding, WritesFieldsInOrderWithPlusForSpaceAndReservedCharactersEscaped)
{
    const auto form = encodeForm({{"client_id", ""},
                                  {"refresh_token", "1//0g+a=b&c"},
                                  {"scope", "offline_access User.Read"},
                                  {"name", QString::fromUtf8("Zoë*-._~")}});

    EXPECT_EQ(form, QByteArray("client_id=&refresh_token=1%2F%2F0g%2Ba%3Db%26c&scope=offline_access+User.Read"
                               "&name=Zo%C3%AB*-._%7E"));
}

} // namespace
} // namespace ostrel
