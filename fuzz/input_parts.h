// Splitting one fuzz input into the several byte strings a target needs (internal
// files of a container, a query, a keyword list ...). Parts are separated by a
// marker that real help files do not contain, so a seed is simply the real parts
// joined with it, and the fuzzer's mutations of the marker merge or split parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wide_string.h"

namespace fuzzing {

inline constexpr std::string_view kPartSeparator = "<<SPLIT>>";

// Exactly `count` parts: missing ones are empty, further separators stay inside
// the last part.
inline std::vector<std::string_view> SplitInput(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

// The leading byte of `input`, removed from it; 0 when the input is empty. Targets
// take their switches (flags, language, chunk size) from such bytes.
inline uint8_t TakeByte(std::string_view& input) {
  if (input.empty()) return 0;
  const auto value = static_cast<uint8_t>(input.front());
  input.remove_prefix(1);
  return value;
}

// Bytes as UTF-16 code units, little-endian pairs (an odd last byte is dropped), so
// that every code unit, unpaired surrogates included, can reach the code under test.
inline std::u16string BytesAsUtf16(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                         (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return text;
}

// Text given either way: when `asUtf16` the bytes are UTF-16LE code units, else
// UTF-8 (which the conversion decodes as leniently as it does file names).
inline std::u16string BytesAsText(std::string_view bytes, bool asUtf16) {
  return asUtf16 ? BytesAsUtf16(bytes) : platform::Utf8ToUtf16(std::string(bytes));
}

// Up to `limit` words of `text` split at ASCII spaces, empty words dropped.
inline std::vector<std::u16string> SplitWords(const std::u16string& text, std::size_t limit) {
  std::vector<std::u16string> words;
  std::size_t start = 0;
  while (start <= text.size() && words.size() < limit) {
    std::size_t end = text.find(u' ', start);
    if (end == std::u16string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// A small generator, so that a byte or two of the input pick a whole sequence of
// choices (ranges to read, pieces to cut).
class Plan {
 public:
  explicit Plan(uint64_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}
  uint64_t Below(uint64_t bound) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return bound == 0 ? 0 : (state_ >> 33) % bound;
  }

 private:
  uint64_t state_;
};

}  // namespace fuzzing
