#include "topics/marker_search.h"

#include <cstdint>
#include <cstring>

#include "platform/wide_string.h"

namespace topic_text {

bool MarkerAt(std::u16string_view text, std::u16string_view lowerMarker, std::size_t at) {
  if (at > text.size() || text.size() - at < lowerMarker.size()) return false;
  for (std::size_t i = 0; i < lowerMarker.size(); ++i) {
    if (platform::ToLowerAscii(text[at + i]) != lowerMarker[i]) return false;
  }
  return true;
}

std::size_t FindLowered(std::u16string_view text, char16_t lower, std::size_t from) {
  const std::size_t size = text.size();
  if (from >= size) return size;
  // For a letter, setting the bit that lower-cases A-Z maps exactly its two cases
  // onto `lower`; any other character is compared as it is.
  const bool letter = lower >= u'a' && lower <= u'z';
  const char16_t fold = letter ? 0x20 : 0;
  // Four characters at a time: the word that holds them, folded and compared with
  // `lower` in every lane, has a zero lane exactly when one of them matches.
  constexpr uint64_t kLanes = 0x0001000100010001u;
  constexpr uint64_t kLaneTops = 0x8000800080008000u;
  const uint64_t foldLanes = fold * kLanes;
  const uint64_t lowerLanes = lower * kLanes;
  std::size_t at = from;
  for (; size - at >= 4; at += 4) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    const uint64_t differences = (word | foldLanes) ^ lowerLanes;
    if (((differences - kLanes) & ~differences & kLaneTops) != 0) break;
  }
  while (at < size && (text[at] | fold) != lower) ++at;
  return at;
}

std::size_t FindMarker(std::u16string_view text, std::u16string_view lowerMarker,
                       std::size_t from) {
  if (lowerMarker.empty() || from > text.size()) return std::u16string_view::npos;
  if (text.size() < lowerMarker.size()) return std::u16string_view::npos;
  const std::size_t last = text.size() - lowerMarker.size();
  // Most positions fail on their first character: they are skipped in one scan.
  for (std::size_t at = FindLowered(text, lowerMarker.front(), from); at <= last;
       at = FindLowered(text, lowerMarker.front(), at + 1)) {
    if (MarkerAt(text, lowerMarker, at)) return at;
  }
  return std::u16string_view::npos;
}

}  // namespace topic_text
