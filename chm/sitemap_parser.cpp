#include "chm/sitemap_parser.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/wide_string.h"

namespace {

constexpr std::string_view kMergeName = "merge";
constexpr std::string_view kLocalName = "local";

// The "C" locale's white space, byte by byte, so that the parse does not depend on
// the process locale or on the sign of char.
constexpr bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads a sitemap tag's text from left to right; every step stays inside the text.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() { ++pos_; }
  std::string_view Rest() const { return text_.substr(pos_); }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(Peek())) Advance();
  }

  // Characters up to white space, the stop character (when given) or the end.
  std::string_view TakeWord(char stop = '\0') {
    const std::size_t begin = pos_;
    while (!AtEnd() && !IsSpace(Peek()) && (stop == '\0' || Peek() != stop)) Advance();
    return text_.substr(begin, pos_ - begin);
  }

  // A value: when quoted, up to its closing double quote (stepped over) or the end;
  // otherwise up to white space or the end.
  std::string_view TakeValue() {
    if (Peek() != '"') return TakeWord();
    Advance();
    const std::size_t begin = pos_;
    pos_ = std::min(text_.find('"', begin), text_.size());
    const std::string_view value = text_.substr(begin, pos_ - begin);
    if (!AtEnd()) Advance();
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Index of the first '"', '<' or '>' at or after `from`, or the chunk's size: the
// only bytes that change the parser's state once the chunk is cut at its first NUL.
// Tables of contents are mostly indentation and attribute text, so the scan takes
// sixteen bytes a step where the processor allows.
std::size_t NextMarkupByte(std::string_view chunk, std::size_t from) {
  const std::size_t size = chunk.size();
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i open = _mm_set1_epi8('<');
  const __m128i close = _mm_set1_epi8('>');
  while (size - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk.data() + at));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, quote),
                                      _mm_or_si128(_mm_cmpeq_epi8(block, open), _mm_cmpeq_epi8(block, close)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    at += 16;
  }
#endif
  while (at < size && chunk[at] != '"' && chunk[at] != '<' && chunk[at] != '>') ++at;
  return at;
}

void AppendLowered(std::string& target, std::string_view text) {
  for (const char c : text) target.push_back(platform::ToLowerAscii(c));
}

}  // namespace

CSitemapParser::CSitemapParser(Mode parseMode, std::vector<std::string>* mergeValues)
    : mode(parseMode), mergeList(mergeValues) {}

void CSitemapParser::Parse(std::string_view chunk) {
  chunk = chunk.substr(0, std::min(chunk.find('\0'), chunk.size()));
  // The text of the tag being read, or of the last tag read, lies in this chunk from
  // `textBegin` on (kInChunk, kClosedInChunk) or is tagText, which a tag begun in an
  // earlier chunk extends with this chunk's first bytes (kContinued, kInTagText).
  // Handing in-chunk tags over as views spares copying every tag.
  enum class TagText { kInTagText, kContinued, kInChunk, kClosedInChunk };
  TagText where = inTag ? TagText::kContinued : TagText::kInTagText;
  std::size_t textBegin = 0;
  std::string_view closedText;
  const std::size_t size = chunk.size();
  std::size_t at = 0;
  while ((at = NextMarkupByte(chunk, at)) < size) {
    const char c = chunk[at++];
    if (c == '"') {
      // Quotes flip outside tags too: unbalanced quotes in the text between tags
      // decide which of the following '<' and '>' count. Inside a tag the quote is
      // part of its text.
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes) continue;  // a quoted '<' or '>' is text
    if (c == '<') {
      inTag = true;
      tagText.clear();
      where = TagText::kInChunk;
      textBegin = at;
      continue;
    }
    // '>'. The tag text is kept until the next '<', so a stray '>' between tags hands
    // the previous tag to HandleTag once more, as sitemap readers have always done.
    if (inTag && where == TagText::kInChunk) {
      closedText = Capped(chunk.substr(textBegin, at - 1 - textBegin));
      where = TagText::kClosedInChunk;
    } else if (inTag && where == TagText::kContinued) {
      AppendToTagText(chunk.substr(0, at - 1));
      where = TagText::kInTagText;
    }
    HandleTag(where == TagText::kClosedInChunk ? closedText : std::string_view(tagText));
    inTag = false;
  }
  // What outlives the chunk is copied: the unfinished tag, or the last tag's text.
  if (where == TagText::kInChunk) tagText.assign(Capped(chunk.substr(textBegin)));
  else if (where == TagText::kContinued) AppendToTagText(chunk);
  else if (where == TagText::kClosedInChunk) tagText.assign(closedText);
}

std::string_view CSitemapParser::Capped(std::string_view text) {
  return text.substr(0, std::min(text.size(), kMaxTagTextBytes));
}

void CSitemapParser::AppendToTagText(std::string_view text) {
  const std::size_t room = tagText.size() < kMaxTagTextBytes ? kMaxTagTextBytes - tagText.size() : 0;
  tagText.append(text.substr(0, room));
}

void CSitemapParser::HandleTag(std::string_view text) {
  TextCursor cursor(text);
  cursor.SkipSpace();
  if (cursor.AtEnd()) return;
  const std::string_view tagName = cursor.TakeWord();
  if (inObject) {
    HandleObjectTag(tagName, cursor.Rest());
  } else if (platform::EqualsNoCase(tagName, "object")) {
    inObject = true;
    objectMarker.clear();
    objectValue.clear();
  }
}

void CSitemapParser::HandleObjectTag(std::string_view tagName, std::string_view attributes) {
  if (platform::EqualsNoCase(tagName, "/object")) {
    inObject = false;
    if (mode == SITEMAP_MERGE && objectMarker == kMergeName && mergeList != nullptr) {
      mergeList->push_back(objectValue);
    }
  } else if (platform::EqualsNoCase(tagName, "param")) {
    // One PARAM_INFO serves every param tag, so its strings keep their capacity
    // from one tag to the next instead of being allocated for each.
    ParseParamInto(attributes, scratchParam);
    HandleParam(scratchParam);
  }
}

void CSitemapParser::HandleParam(const PARAM_INFO& param) {
  if (mode == SITEMAP_MERGE) {
    if (param.name == kMergeName && objectMarker.empty()) {
      ++entryCount;
      objectMarker = kMergeName;
      objectValue = param.value;
    }
  } else if (mode == SITEMAP_COUNT) {
    // An object counts again while its Local value is still empty, so an empty
    // first Local followed by a real one counts twice.
    if (param.name == kLocalName && objectValue.empty()) {
      ++entryCount;
      objectValue = param.value;
    }
  }
}

CSitemapParser::PARAM_INFO CSitemapParser::ParseParam(std::string_view text) {
  PARAM_INFO param;
  ParseParamInto(text, param);
  return param;
}

void CSitemapParser::ParseParamInto(std::string_view text, PARAM_INFO& param) {
  param.name.clear();
  param.value.clear();
  TextCursor cursor(text);
  while (true) {
    cursor.SkipSpace();
    if (cursor.AtEnd()) break;
    const std::string_view key = cursor.TakeWord('=');
    cursor.SkipSpace();
    // Anything but "key = value" ends the attribute list; what was read stands.
    if (cursor.Peek() != '=') break;
    cursor.Advance();
    cursor.SkipSpace();
    const std::string_view value = cursor.TakeValue();
    // A repeated attribute adds to what the first one gave.
    if (platform::EqualsNoCase(key, "name")) {
      AppendLowered(param.name, value);
    } else if (platform::EqualsNoCase(key, "value")) {
      param.value.append(value);
    }
  }
}
