// Cutting the summary shown with a search result out of a page's body lines.
#include <algorithm>
#include <string_view>
#include <vector>

#include "language_ids.h"
#include "platform/utf16.h"
#include "platform/wide_string.h"
#include "topics/character_scan.h"
#include "topics/chm_intruder.h"
#include "topics/marker_search.h"

namespace {

// A chosen line has at least this many words and fewer than kTooManyWords: shorter
// lines are headings and labels, longer ones too long to show.
constexpr size_t kFewestWords = 5;
constexpr size_t kTooManyWords = 25;
// A summary of this many characters or more (dots included) is too long to show.
constexpr size_t kTooLongSummary = 100;
// Length of the opening piece of the text that the fallback summary is cut from.
constexpr size_t kFallbackPiece = 100;
// The character-count summary ends after this many characters above U+007F, or
// once it holds kLongestCountedSummary characters: a page with few or none above
// U+007F (an English page in a Chinese help file) would otherwise be copied whole.
constexpr size_t kCountedCharacters = 25;
constexpr size_t kLongestCountedSummary = 200;
constexpr char16_t kLastAscii = 0x7F;

constexpr std::u16string_view kEllipsis = u"...";

// The number of words, counted up to `enough`: beyond that the exact count changes
// nothing.
size_t CountWords(std::u16string_view line, size_t enough) {
  return std::min(enough, 1 + topic_text::CountEqual(line, u' ', enough - 1));
}

std::u16string_view Trimmed(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && topic_text::IsWhiteSpaceAt(text, begin)) ++begin;
  while (end > begin && topic_text::IsWhiteSpaceAt(text, end - 1)) --end;
  return text.substr(begin, end - begin);
}

// The keywords lower-cased once for all lines, in strings the thread keeps for the
// next summary (a summary pass cuts one for every page with the same keywords). An
// empty keyword would be found in every line, so it counts for none and is left out.
const std::vector<std::u16string>& LoweredKeywords(const std::vector<std::u16string>& keywords) {
  thread_local std::vector<std::u16string> lowered;
  size_t kept = 0;
  for (const std::u16string& keyword : keywords) {
    if (keyword.empty()) continue;
    if (kept == lowered.size()) lowered.emplace_back();
    std::u16string& into = lowered[kept++];
    into.assign(keyword);
    for (char16_t& c : into) c = platform::ToLowerAscii(c);
  }
  lowered.resize(kept);
  return lowered;
}

// Keywords found in the line as plain substrings, compared lower-cased (A-Z only),
// each at most once. The line is searched in its own case: lower-casing A-Z alone
// keeps every index, so no lower-cased copy of it is needed.
size_t CountKeywordHits(std::u16string_view line, const std::vector<std::u16string>& loweredKeywords) {
  size_t hits = 0;
  for (const std::u16string& keyword : loweredKeywords) {
    if (topic_text::FindMarker(line, keyword) != std::u16string_view::npos) ++hits;
  }
  return hits;
}

// A line that ends its sentence gets two dots only, so that it shows three in all.
std::u16string WithEnding(std::u16string_view line) {
  std::u16string shown(line);
  shown += (!line.empty() && line.back() == u'.') ? kEllipsis.substr(1) : kEllipsis;
  return shown;
}

// The line with the most keyword hits among those of a sensible word count; of lines
// with equally many hits, a shorter later one replaces the current one. Empty when
// no line holds a keyword.
//
// Once a line holds every keyword, only a shorter line can still replace it, so
// longer ones are not searched at all.
std::u16string BestLine(std::u16string_view text, const std::vector<std::u16string>& keywords) {
  const std::vector<std::u16string>& lowered = LoweredKeywords(keywords);
  std::u16string best;
  if (lowered.empty()) return best;
  size_t most = 0;
  size_t start = 0;
  // Lines are found by the scan of body text extraction: a character search of the
  // standard library compares one character at a time.
  for (size_t feed = topic_text::FindLowered(text, u'\n', 0); feed != text.size();
       feed = topic_text::FindLowered(text, u'\n', start)) {
    const std::u16string_view line = Trimmed(text.substr(start, feed - start));
    start = feed + 1;
    if (most == lowered.size() && line.size() >= best.size()) continue;
    const size_t words = CountWords(line, kTooManyWords);
    if (line.empty() || words < kFewestWords || words >= kTooManyWords) continue;
    const size_t hits = CountKeywordHits(line, lowered);
    if (hits > most) {
      most = hits;
      best = WithEnding(line);
    } else if (hits > 0 && hits == most && best.size() > line.size()) {
      best = WithEnding(line);
    }
  }
  return best;
}

// The opening text from the end of the first line (usually the heading), cut back to
// its last space. Empty when the piece has no space to cut at.
std::u16string OpeningText(std::u16string_view text) {
  const size_t feed = topic_text::FindLowered(text, u'\n', 0);
  const std::u16string_view piece = feed == text.size() ? text : text.substr(feed, kFallbackPiece);
  const size_t space = piece.rfind(u' ');
  if (space == std::u16string_view::npos || space >= kFallbackPiece) return {};
  std::u16string summary(piece.substr(0, space));
  summary += kEllipsis;
  return summary;
}

}  // namespace

bool CHMIntruder::UsesCharCountSummary(uint32_t lcid) {
  switch (lcid) {
    case lang::kChineseTaiwan:
    case lang::kJapanese:
    case lang::kKorean:
    case lang::kRussian:
    case lang::kChinesePrc:
      return true;
    default:
      return false;
  }
}

std::u16string CHMIntruder::BuildSummary(const std::u16string& text,
                                         const std::vector<std::u16string>& keywords,
                                         bool charCountSummary_) {
  if (charCountSummary_) return BuildCharCountSummary(text);
  std::u16string best = BestLine(text, keywords);
  if (best.size() >= kTooLongSummary) best.clear();
  if (best.empty()) best = OpeningText(text);
  return best;
}

std::u16string CHMIntruder::BuildCharCountSummary(const std::u16string& text) {
  const size_t feed = text.find(u'\n');
  size_t at = feed == std::u16string::npos ? 0 : feed + 1;
  std::u16string summary;
  size_t counted = 0;
  size_t characters = 0;
  while (at < text.size() && counted < kCountedCharacters && characters < kLongestCountedSummary) {
    const char16_t c = text[at++];
    summary += c;
    ++characters;
    if (c <= kLastAscii) continue;
    // A character outside the basic plane is one character, and its two halves stay
    // together.
    if (platform::StartsSurrogatePair(text, at - 1)) summary += text[at++];
    ++counted;
  }
  summary += kEllipsis;
  return summary;
}
