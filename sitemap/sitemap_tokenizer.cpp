#include "sitemap/sitemap_tokenizer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "chmfile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The bytes of a chunk are looked at 64 at a time, one bit per byte.
constexpr std::size_t kBlockBytes = 64;

// Where the bytes that change the tokenizer's state lie in one block: its double
// quotes, and its '<' and '>' together (the two differ in one bit only, so one test
// finds both; the byte itself then tells them apart).
struct MARKUP_MASKS {
  uint64_t quotes = 0;
  uint64_t brackets = 0;
};

#if defined(__SSE2__)
uint64_t BitsAt(__m128i matches, int shift) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(matches))) << shift;
}
#endif

// `block` holds kBlockBytes readable bytes.
MARKUP_MASKS MarkupMasks(const char* block) {
  static_assert(('<' | 2) == '>');
  MARKUP_MASKS masks;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i bracketBit = _mm_set1_epi8(2);
  const __m128i bracket = _mm_set1_epi8('>');
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    masks.quotes |= BitsAt(_mm_cmpeq_epi8(bytes, quote), 16 * part);
    masks.brackets |= BitsAt(_mm_cmpeq_epi8(_mm_or_si128(bytes, bracketBit), bracket), 16 * part);
  }
#else
  for (std::size_t i = 0; i < kBlockBytes; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (block[i] == '"') masks.quotes |= bit;
    else if (block[i] == '<' || block[i] == '>') masks.brackets |= bit;
  }
#endif
  return masks;
}

// The masks of the block at `base`; bytes past the chunk's end match nothing.
MARKUP_MASKS MarkupMasksAt(std::string_view chunk, std::size_t base) {
  if (chunk.size() - base >= kBlockBytes) return MarkupMasks(chunk.data() + base);
  char tail[kBlockBytes] = {};
  std::memcpy(tail, chunk.data() + base, chunk.size() - base);
  return MarkupMasks(tail);
}

// Bit i is set when byte i of the block lies inside quotes: the double quotes up to
// it, those of earlier blocks counted (`quotedBefore`), are odd in number. Only the
// bytes that are not quotes are asked about, and the last bit carries the state on.
uint64_t QuotedBytes(uint64_t quotes, bool quotedBefore) {
  uint64_t parity = quotes;
  for (int shift = 1; shift < 64; shift *= 2) parity ^= parity << shift;
  return quotedBefore ? ~parity : parity;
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
  // Sitemaps are mostly indentation and attribute text: only the '<' and '>' outside
  // quotes are visited one by one. Quotes flip outside tags too, so unbalanced quotes
  // in the text between tags decide which of the following '<' and '>' count.
  for (std::size_t base = 0; base < chunk.size(); base += kBlockBytes) {
    const MARKUP_MASKS masks = MarkupMasksAt(chunk, base);
    const uint64_t quoted = QuotedBytes(masks.quotes, inQuotes);
    inQuotes = (quoted >> 63) != 0;
    for (uint64_t marks = masks.brackets & ~quoted; marks != 0; marks &= marks - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(marks));
      if (chunk[at] == '<') {
        inTag = true;
        tagText.clear();
        where = TagText::kInChunk;
        textBegin = at + 1;
        continue;
      }
      // '>'. The tag text is kept until the next '<', so a stray '>' between tags
      // hands the previous tag over once more.
      const bool repeated = !inTag;
      if (inTag && where == TagText::kInChunk) {
        closedText = Capped(chunk.substr(textBegin, at - textBegin));
        where = TagText::kClosedInChunk;
      } else if (inTag && where == TagText::kContinued) {
        AppendToTagText(chunk.substr(0, at));
        where = TagText::kInTagText;
      }
      inTag = false;
      OnTag(where == TagText::kClosedInChunk ? closedText : std::string_view(tagText), repeated);
    }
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
