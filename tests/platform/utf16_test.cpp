/*
 * Checks the step between code points and UTF-16 units: a value above U+FFFF must be written as
 * two units and combine back to itself, and only a high half directly before a low half may be
 * read as a pair.
 */
#include "platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf16, CodePointsAboveTheBasicPlaneRoundTripThroughAPair) {
  // For 0x1F600 the offset 0xF600 splits into 0x3D and 0x200, giving 0xD83D and 0xDE00.
  for (const uint32_t codePoint : {0x10000u, 0x1F600u, 0x10FFFFu}) {
    std::u16string text;
    platform::AppendCodePoint(text, codePoint);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_TRUE(platform::StartsSurrogatePair(text, 0));
    EXPECT_EQ(platform::CombineSurrogates(text[0], text[1]), codePoint);
  }
  std::u16string basic;
  platform::AppendCodePoint(basic, 0xFFFF);
  EXPECT_EQ(basic, u"\uFFFF");
}

TEST(Utf16, OnlyAHighHalfFollowedByALowHalfStartsAPair) {
  const std::u16string high(1, char16_t{0xD83D});
  const std::u16string low(1, char16_t{0xDE00});
  EXPECT_TRUE(platform::StartsSurrogatePair(high + low, 0));
  EXPECT_FALSE(platform::StartsSurrogatePair(high + low, 1));
  EXPECT_FALSE(platform::StartsSurrogatePair(low + high, 0));
  // A high half at the end has no unit behind it to look at.
  EXPECT_FALSE(platform::StartsSurrogatePair(high, 0));
  EXPECT_FALSE(platform::StartsSurrogatePair(high + u"a", 0));
  EXPECT_TRUE(platform::IsSurrogate(0xD800) && platform::IsSurrogate(0xDFFF));
  EXPECT_FALSE(platform::IsSurrogate(0xD7FF) || platform::IsSurrogate(0xE000));
}

}  // namespace
