#include "topics/marker_search.h"

#include "platform/wide_string.h"
#include "topics/character_scan.h"

namespace topic_text {

bool MarkerAt(std::u16string_view text, std::u16string_view lowerMarker, std::size_t at) {
  if (at > text.size() || text.size() - at < lowerMarker.size()) return false;
  for (std::size_t i = 0; i < lowerMarker.size(); ++i) {
    if (platform::ToLowerAscii(text[at + i]) != lowerMarker[i]) return false;
  }
  return true;
}

std::size_t FindMarker(std::u16string_view text, std::u16string_view lowerMarker,
                       std::size_t from) {
  if (lowerMarker.empty() || from > text.size()) return std::u16string_view::npos;
  if (text.size() < lowerMarker.size()) return std::u16string_view::npos;
  const std::size_t last = text.size() - lowerMarker.size();
  // Most positions fail on their first two characters: they are passed over in one
  // scan, and only the others are compared whole.
  for (std::size_t at = FindMarkerCandidate(text, lowerMarker, from); at <= last;
       at = FindMarkerCandidate(text, lowerMarker, at + 1)) {
    if (MarkerAt(text, lowerMarker, at)) return at;
  }
  return std::u16string_view::npos;
}

}  // namespace topic_text
