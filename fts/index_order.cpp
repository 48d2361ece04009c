#include "fts/index_order.h"

#include <algorithm>
#include <cstdint>

#include "fts/index_word_encoding.h"
#include "platform/code_page.h"
#include "platform/wide_string.h"

int CompareInIndexOrder(std::string_view left, std::string_view right, const IndexWordEncoding& encoding) {
  const size_t common = std::min(left.size(), right.size());
  // Both strings agree up to the byte compared, so they are at the same place in
  // their characters: one flag tells whether that byte is a trail byte in both.
  bool trail = false;
  for (size_t i = 0; i < common; ++i) {
    auto a = static_cast<uint8_t>(left[i]);
    auto b = static_cast<uint8_t>(right[i]);
    if (!trail) {
      a = static_cast<uint8_t>(platform::ToLowerAscii(static_cast<char>(a)));
      b = static_cast<uint8_t>(platform::ToLowerAscii(static_cast<char>(b)));
    }
    if (a != b) return a < b ? -1 : 1;
    trail = !trail && encoding.IsLeadByte(a);
  }
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

bool SortsPastWordsBeginningWith(std::string_view start, std::string_view word, const IndexWordEncoding& encoding) {
  return CompareInIndexOrder(start, word.substr(0, std::min(word.size(), start.size())), encoding) < 0;
}

KeywordBytes::KeywordBytes(const std::u16string& keyword, unsigned codePage)
    : utf8_(platform::Utf16ToUtf8(keyword)), codePage_(platform::EncodeCodePageExactly(keyword, codePage)) {}

const std::string* KeywordBytes::In(const IndexWordEncoding& encoding) const {
  if (!encoding.IsSettled() || encoding.IsUtf8()) return &utf8_;
  return codePage_ ? &*codePage_ : nullptr;
}
