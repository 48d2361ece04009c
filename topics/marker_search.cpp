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
  // Most positions fail on their first two characters or their last: they are passed
  // over in one scan, and only the others are compared whole.
  const auto candidate = [&](std::size_t at) {
    return lowerMarker.size() == 1 ? FindLowered(text, lowerMarker[0], at)
                                   : FindWholeMarkerCandidate(text, lowerMarker, at);
  };
  for (std::size_t at = candidate(from); at <= last; at = candidate(at + 1)) {
    if (MarkerAt(text, lowerMarker, at)) return at;
  }
  return std::u16string_view::npos;
}

}  // namespace topic_text
