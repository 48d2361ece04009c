// Frozen copies of the step-by-step extraction and of the string helpers it used,
// so that the yardstick does not move when the library's code does.
#include "reference_body_text.h"

#include <string_view>

#include "platform/wide_string.h"

namespace reference {
namespace {

// Markers are spelled in lower case because MarkerAt lowers only the letters of the text; a
// capital in a marker would never match.
constexpr std::u16string_view kBodyStart = u"<body";
constexpr std::u16string_view kBodyEnd = u"/body>";
constexpr std::u16string_view kNoBreakSpace = u"&#160;";
// Counted in UTF-16 units after trimming: "ab" is dropped, "abc" is kept.
constexpr size_t kShortestLine = 3;
// The order matters. The plain "<" and ">" pair comes last, since taking the tags out first would
// leave the contents of scripts and styles standing as text, and would end a comment at the first
// ">" inside it.
constexpr std::u16string_view kRemoved[][2] = {
    {u"<!--", u"-->"}, {u"<script", u"script>"}, {u"<style", u"style>"}, {u"<", u">"}};

bool MarkerAt(std::u16string_view text, std::u16string_view lowerMarker, size_t at) {
  // The first test keeps the subtraction from wrapping around when `at` lies beyond the end.
  if (at > text.size() || text.size() - at < lowerMarker.size()) return false;
  for (size_t i = 0; i < lowerMarker.size(); ++i) {
    if (platform::ToLowerAscii(text[at + i]) != lowerMarker[i]) return false;
  }
  return true;
}

size_t FindMarker(std::u16string_view text, std::u16string_view lowerMarker, size_t from = 0) {
  if (lowerMarker.empty() || from > text.size()) return std::u16string_view::npos;
  if (text.size() < lowerMarker.size()) return std::u16string_view::npos;
  // The size check above keeps this from wrapping below zero. `last` is itself a valid position,
  // so the loop includes it.
  const size_t last = text.size() - lowerMarker.size();
  for (size_t at = from; at <= last; ++at) {
    if (MarkerAt(text, lowerMarker, at)) return at;
  }
  return std::u16string_view::npos;
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return;
  std::u16string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == std::u16string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  // As `from` is not empty, any hit moves `pos` past zero; zero here means no hit, and the text
  // stays as it was.
  if (pos == 0) return;
  out.append(text, pos, std::u16string::npos);
  text.swap(out);
}

void CollapseSpaces(std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Compares with the last character kept, so "a   b" becomes "a b". Tabs and line feeds are
    // copied and break a run.
    if (c == u' ' && !out.empty() && out.back() == u' ') continue;
    out.push_back(c);
  }
  text.swap(out);
}

std::u16string Trim(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && platform::IsWhiteSpace(text[begin])) ++begin;
  while (end > begin && platform::IsWhiteSpace(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

// Step 2 with its mend: a page without "<body" has its body after the first
// "</head...>", else after the first "</title...>", else from its start; without
// "/body>" after the start the body runs to the end.
bool KeepBody(std::u16string& text) {
  // The start is the "<" of the body tag itself, so its attributes go with the whole tag when tags
  // are removed.
  size_t start = FindMarker(text, kBodyStart);
  if (start == std::u16string::npos) {
    start = 0;
    for (const std::u16string_view headEnd : {std::u16string_view(u"</head"), std::u16string_view(u"</title")}) {
      const size_t at = FindMarker(text, headEnd);
      if (at == std::u16string::npos) continue;
      const size_t close = text.find(u'>', at + headEnd.size());
      // An unclosed head or title tag puts the start at the end of the text, which leaves an empty
      // body and a false result. The break below means the title is tried only when there is no
      // "</head".
      start = close == std::u16string::npos ? text.size() : close + 1;
      break;
    }
  }
  const size_t end = FindMarker(text, kBodyEnd, start);
  // The end marker is kept in the stretch so that "</body>" stays a complete tag for the later
  // removal.
  text = end == std::u16string::npos ? text.substr(start) : text.substr(start, end - start + kBodyEnd.size());
  return !text.empty();
}

std::u16string RemoveStretches(std::u16string_view text, std::u16string_view open,
                               std::u16string_view close) {
  std::u16string kept;
  kept.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    kept.push_back(text[at++]);
    // The marker is looked for at the end of what was kept, not in the source, so pieces that a
    // removal brings together count too. In "<!<!-- a -->-- b -->" the kept "<!" meets the
    // following "--" and opens a second comment. `at` only moves forward, which makes this one
    // pass.
    if (kept.size() < open.size() || !MarkerAt(kept, open, kept.size() - open.size())) continue;
    kept.resize(kept.size() - open.size());
    const size_t closeAt = FindMarker(text, close, at);
    // Without a closing marker the rest of the text is dropped.
    at = closeAt == std::u16string_view::npos ? text.size() : closeAt + close.size();
  }
  return kept;
}

// Each removal searches the text afresh from its start.
void RemoveStretchesLiterally(std::u16string& text, std::u16string_view open,
                              std::u16string_view close) {
  for (size_t at = FindMarker(text, open); at != std::u16string::npos;
       at = FindMarker(text, open)) {
    // The search begins behind the opening marker, so the "-->" inside "<!-->" does not close it.
    const size_t closeAt = FindMarker(text, close, at + open.size());
    text.erase(at, closeAt == std::u16string::npos ? std::u16string::npos
                                                   : closeAt + close.size() - at);
  }
}

std::u16string KeepLines(std::u16string_view text) {
  std::u16string lines;
  size_t start = 0;
  for (size_t feed = text.find(u'\n'); feed != std::u16string_view::npos;
       feed = text.find(u'\n', start)) {
    // Trimming comes before the length test, so a line of blanks or a lone carriage return has
    // length zero and is dropped.
    const std::u16string line = Trim(text.substr(start, feed - start));
    if (line.size() >= kShortestLine) {
      lines += line;
      lines += u'\n';
    }
    start = feed + 1;
  }
  // The text after the last line feed is a line like the others.
  const std::u16string last = Trim(text.substr(std::min(start, text.size())));
  if (last.size() >= kShortestLine) {
    lines += last;
    lines += u'\n';
  }
  return lines;
}

// The steps after the body stretch, with `remove` as the removal of steps 3 to 6.
template <class Removal>
bool ExtractWith(std::u16string& text, Removal remove) {
  if (text.empty()) return false;
  // All steps work on a copy, and `text` is assigned only once there are lines to return; each
  // false result leaves the page as it was given.
  std::u16string body = text;
  if (!KeepBody(body)) return false;
  for (const auto& [open, close] : kRemoved) {
    remove(body, open, close);
    if (body.empty()) return false;
  }
  // Deleted before spaces are collapsed, so the two spaces around a reference in "a &#160; b" end
  // up as one.
  ReplaceAll(body, kNoBreakSpace, u"");
  CollapseSpaces(body);
  std::u16string lines = KeepLines(body);
  if (lines.empty()) return false;
  text = std::move(lines);
  return true;
}

}  // namespace

bool ExtractBodyText(std::u16string& text) {
  return ExtractWith(text, [](std::u16string& body, std::u16string_view open,
                              std::u16string_view close) {
    body = RemoveStretches(body, open, close);
  });
}

bool ExtractBodyTextLiterally(std::u16string& text) {
  // Only the removal differs from the function above, so a difference between their results comes
  // from there.
  return ExtractWith(text, RemoveStretchesLiterally);
}

}  // namespace reference
