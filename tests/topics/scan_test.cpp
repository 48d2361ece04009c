// Scans that take sixteen characters or bytes at a time, at every length and every
// position of the characters they look for, against a plain loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "topics/character_scan.h"
#include "topics/page_text.h"

namespace {

TEST(CountEqual, CountsLikeALoopAtEveryLength) {
  // U+0120 and U+2020 have the low byte of a space.
  const std::u16string alphabet = u"  x\u0120\u2020\u00a0";
  std::mt19937 random(3);
  for (size_t length = 0; length <= 50; ++length) {
    for (int trial = 0; trial < 40; ++trial) {
      std::u16string text;
      for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
      const size_t spaces = static_cast<size_t>(std::count(text.begin(), text.end(), u' '));
      EXPECT_EQ(topic_text::CountEqual(text, u' ', 1000), spaces) << length;
      for (size_t enough : {1u, 4u, 24u}) {
        EXPECT_EQ(std::min(topic_text::CountEqual(text, u' ', enough), enough), std::min(spaces, enough)) << length;
      }
    }
  }
}

TEST(WidenAsciiBytes, WidensUpToTheFirstByteBeyondAscii) {
  std::mt19937 random(4);
  for (size_t length = 0; length <= 50; ++length) {
    for (int trial = 0; trial < 40; ++trial) {
      std::string bytes;
      for (size_t i = 0; i < length; ++i) {
        const auto pick = static_cast<unsigned>(random() % 10);
        bytes += pick == 0 ? '\0' : pick == 1 && trial % 2 == 0 ? '\x80' : pick == 2 ? '\xff' : static_cast<char>('a' + pick);
      }
      const size_t ascii = std::find_if(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) != 0; }) - bytes.begin();
      std::u16string text(length, u'?');
      ASSERT_EQ(topic_text::WidenAsciiBytes(bytes, text.data()), ascii) << length;
      for (size_t i = 0; i < ascii; ++i) ASSERT_EQ(text[i], bytes[i] == '\0' ? u' ' : char16_t(bytes[i])) << i;
    }
  }
}

}  // namespace
