#include "chm/sitemap_tokenizer.h"

#include <algorithm>

#include "chmfile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Index of the first '"', '<' or '>' at or after `from`, or the chunk's size: the
// only bytes that change the tokenizer's state once the chunk is cut at its first
// NUL. Sitemaps are mostly indentation and attribute text, so the scan takes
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

}  // namespace

void CSitemapTokenizer::Parse(std::string_view chunk) {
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
      // decide which of the following '<' and '>' count.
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
    // '>'. The tag text is kept until the next '<', so a stray '>' between tags
    // hands the previous tag over once more.
    const bool repeated = !inTag;
    if (inTag && where == TagText::kInChunk) {
      closedText = Capped(chunk.substr(textBegin, at - 1 - textBegin));
      where = TagText::kClosedInChunk;
    } else if (inTag && where == TagText::kContinued) {
      AppendToTagText(chunk.substr(0, at - 1));
      where = TagText::kInTagText;
    }
    inTag = false;
    OnTag(where == TagText::kClosedInChunk ? closedText : std::string_view(tagText), repeated);
  }
  // What outlives the chunk is copied: the unfinished tag, or the last tag's text.
  if (where == TagText::kInChunk) tagText.assign(Capped(chunk.substr(textBegin)));
  else if (where == TagText::kContinued) AppendToTagText(chunk);
  else if (where == TagText::kClosedInChunk) tagText.assign(closedText);
}

std::string_view CSitemapTokenizer::Capped(std::string_view text) {
  return text.substr(0, std::min(text.size(), kMaxTagTextBytes));
}

void CSitemapTokenizer::AppendToTagText(std::string_view text) {
  const std::size_t room = tagText.size() < kMaxTagTextBytes ? kMaxTagTextBytes - tagText.size() : 0;
  tagText.append(text.substr(0, room));
}

SITEMAP_TAG SplitSitemapTag(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsSitemapSpace(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !IsSitemapSpace(text[end])) ++end;
  return {text.substr(begin, end - begin), text.substr(end)};
}

void StreamSitemap(const CHMFile& file, const chmUnitInfo& unit, CSitemapTokenizer& tokenizer) {
  char buffer[CSitemapTokenizer::kChunkBytes + 1];
  uint64_t offset = 0;
  for (;;) {
    const uint64_t got = file.RetrieveObject(unit, buffer, offset, CSitemapTokenizer::kChunkBytes);
    buffer[got] = '\0';
    tokenizer.Parse(std::string_view(buffer, static_cast<size_t>(got)));
    offset += got;
    if (got != CSitemapTokenizer::kChunkBytes) break;
  }
}
