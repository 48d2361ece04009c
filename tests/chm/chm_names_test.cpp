// The order of names in a CHM directory: bytes compared with A-Z folded to a-z and
// nothing else folded, a name before every longer name it begins.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "chm/chm_directory_chunk.h"

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// The comparison byte by byte, as the directory's order defines it.
int ReferenceOrder(const std::string& left, const std::string& right) {
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
    const int a = fold(static_cast<unsigned char>(left[i]));
    const int b = fold(static_cast<unsigned char>(right[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return Sign(static_cast<int>(left.size()) - static_cast<int>(right.size()));
}

TEST(ChmNames, CompareAsTheDirectoryOrders) {
  const struct {
    std::string left, right;
    int expected;
  } cases[] = {
      {"/lcl/forms/tform.html", "/LCL/Forms/TForm.html", 0},
      {"/lcl/forms/tform.html", "/lcl/forms/tforn.html", -1},   // differs in the third 8-byte piece
      {"/lcl/forms/", "/lcl/forms/tform.html", -1},             // a prefix sorts first
      {"/abcdefgh_", "/abcdefgh", 1},
      {"/abcdefgZ", "/abcdefga", 1},                            // 'z' after 'a' once folded
      {"/abcdefg_", "/abcdefgA", -1},                           // '_' (0x5F) before 'a' (0x61), after 'A'
      {"/\xC3\xA9t\xC3\xA9", "/\xC3\x89t\xC3\x89", 1},          // bytes above 0x7F are not folded
      {"", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareChmNames(c.left, c.right)), c.expected) << c.left << " | " << c.right;
    EXPECT_EQ(ReferenceOrder(c.left, c.right), c.expected) << c.left << " | " << c.right;
  }
  // Random names over a small alphabet in both cases, so that long equal and
  // case-equal prefixes are common and differences fall at every position.
  std::mt19937 random(11);
  const std::string alphabet = "aAbB/._\xE9";
  for (int i = 0; i < 20000; ++i) {
    std::string left, right;
    const size_t length = random() % 40;
    for (size_t j = 0; j < length; ++j) left += alphabet[random() % alphabet.size()];
    right = left.substr(0, random() % (length + 1));
    while (right.size() < length + random() % 3) right += alphabet[random() % alphabet.size()];
    ASSERT_EQ(Sign(CompareChmNames(left, right)), ReferenceOrder(left, right)) << left << " | " << right;
  }
}

}  // namespace
