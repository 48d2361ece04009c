// Reducing a topic page's HTML to the plain lines of its body.
#include <string_view>

#include "platform/wide_string.h"
#include "topics/chm_intruder.h"
#include "topics/marker_search.h"

namespace {

constexpr std::u16string_view kBodyStart = u"<body";
constexpr std::u16string_view kBodyEnd = u"/body>";
constexpr std::u16string_view kNoBreakSpace = u"&#160;";
// Shorter lines are separators and symbols, such as a lone "|" or "©", not text.
constexpr size_t kShortestLine = 3;

// The stretch from "<body" through the end of "/body>"; false when either is
// missing, or when "<body" opens the text: a real page has at least its "<html>"
// before the body.
bool KeepBody(std::u16string& text) {
  const size_t start = topic_text::FindMarker(text, kBodyStart);
  if (start == std::u16string::npos || start == 0) return false;
  const size_t end = topic_text::FindMarker(text, kBodyEnd, start);
  if (end == std::u16string::npos) return false;
  text = text.substr(start, end - start + kBodyEnd.size());
  return true;
}

// Removes, from the left, every stretch from `open` through the end of the next
// `close` after it; an `open` with no `close` after it removes the rest of the text.
// The result is that of searching the whole text again after each removal (a
// removal can join two pieces into a new `open`), in one pass: characters are
// copied one at a time, and an `open` is seen as soon as the copy ends with it.
std::u16string RemoveStretches(std::u16string_view text, std::u16string_view open,
                               std::u16string_view close) {
  std::u16string kept;
  kept.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    kept.push_back(text[at++]);
    if (kept.size() < open.size() || !topic_text::MarkerAt(kept, open, kept.size() - open.size()))
      continue;
    kept.resize(kept.size() - open.size());
    const size_t closeAt = topic_text::FindMarker(text, close, at);
    at = closeAt == std::u16string_view::npos ? text.size() : closeAt + close.size();
  }
  return kept;
}

// The trimmed lines of at least kShortestLine characters, each followed by a line
// feed. What follows the last line feed is not a line.
std::u16string KeepLines(std::u16string_view text) {
  std::u16string lines;
  size_t start = 0;
  for (size_t feed = text.find(u'\n'); feed != std::u16string_view::npos;
       feed = text.find(u'\n', start)) {
    const std::u16string line = platform::Trim(text.substr(start, feed - start));
    if (line.size() >= kShortestLine) {
      lines += line;
      lines += u'\n';
    }
    start = feed + 1;
  }
  return lines;
}

}  // namespace

bool CHMIntruder::ExtractBodyText(std::u16string& text) {
  if (text.empty()) return false;
  std::u16string body = text;
  if (!KeepBody(body)) return false;

  static constexpr std::u16string_view kRemoved[][2] = {
      {u"<!--", u"-->"}, {u"<script", u"script>"}, {u"<style", u"style>"}, {u"<", u">"}};
  for (const auto& [open, close] : kRemoved) {
    body = RemoveStretches(body, open, close);
    if (body.empty()) return false;
  }

  platform::ReplaceAll(body, kNoBreakSpace, u"");
  platform::CollapseSpaces(body);
  std::u16string lines = KeepLines(body);
  if (lines.empty()) return false;
  text = std::move(lines);
  return true;
}
