#include "topics/page_text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chm/threaded_retrieve.h"

namespace topic_text {
namespace {

// A page is read in one call into a buffer of its size up to this many bytes; a
// larger page is read in pieces that double from this size, so that an entry
// claiming far more than the file holds costs no more memory than the bytes really
// read, or the first piece. A piece that comes back short (the end of the page or a
// read failure) ends the reading with what was collected so far.
constexpr uint64_t kReadPieceBytes = 1u << 20;

// Zero bytes become spaces: the text after one stays part of the page, and no NUL
// reaches the decoded text. Pages seldom hold any, so they are looked for with
// memchr rather than visited byte by byte.
void ZerosToSpaces(char* bytes, size_t size) {
  char* const end = bytes + size;
  char* zero = bytes;
  while ((zero = static_cast<char*>(std::memchr(zero, '\0', static_cast<size_t>(end - zero)))) != nullptr) {
    *zero++ = ' ';
  }
}

}  // namespace

size_t WidenAsciiBytes(std::string_view bytes, char16_t* text) {
  size_t at = 0;
#if defined(__SSE2__)
  constexpr size_t kStep = sizeof(__m128i);
  const __m128i none = _mm_setzero_si128();
  const __m128i spaces = _mm_set1_epi8(' ');
  for (; bytes.size() - at >= kStep; at += kStep) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    if (_mm_movemask_epi8(chunk) != 0) break;
    // A zero byte OR a space is a space; every other byte stays itself.
    chunk = _mm_or_si128(chunk, _mm_and_si128(_mm_cmpeq_epi8(chunk, none), spaces));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + at), _mm_unpacklo_epi8(chunk, none));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + at + kStep / 2), _mm_unpackhi_epi8(chunk, none));
  }
#endif
  for (; at < bytes.size(); ++at) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte >= 0x80) break;
    text[at] = byte == 0 ? u' ' : static_cast<char16_t>(byte);
  }
  return at;
}

PageText& PageText::OfThisThread() {
  thread_local PageText buffers;
  return buffers;
}

std::u16string_view PageText::Read(const CHMFile& file, const chmUnitInfo& page, uint64_t maxBytes) {
  const size_t size = ReadBytes(file, page, maxBytes);
  if (size == 0) return {};
  return Decode(file, std::string_view(bytes_.data(), size));
}

void PageText::Release() {
  bytes_.ReleaseBeyond(kKeptBytes);
  text_.ReleaseBeyond(kKeptBytes);
  if (decoded_.capacity() * sizeof(char16_t) > kKeptBytes) std::u16string().swap(decoded_);
}

size_t PageText::ReadBytes(const CHMFile& file, const chmUnitInfo& page, uint64_t maxBytes) {
  const uint64_t wanted = std::min<uint64_t>(page.length, maxBytes);
  size_t filled = 0;
  while (filled < wanted) {
    const size_t target =
        static_cast<size_t>(std::min<uint64_t>(wanted, std::max<uint64_t>(kReadPieceBytes, 2 * filled)));
    char* const bytes = bytes_.Grow(target, filled);
    // A large page's later stretches are read on several threads at once.
    const uint64_t got = RetrieveObjectOnThreads(file, page, bytes + filled, filled, target - filled);
    filled += static_cast<size_t>(got);
    if (filled < target) break;
  }
  return filled;
}

std::u16string_view PageText::Decode(const CHMFile& file, std::string_view bytes) {
  // Every code page this library reads, and UTF-8, decodes an ASCII byte to
  // itself; most pages are all ASCII, even in other scripts the markup is, so they
  // are widened in the same pass that looks for a byte beyond.
  char16_t* const text = text_.Grow(bytes.size());
  if (WidenAsciiBytes(bytes, text) == bytes.size()) return std::u16string_view(text, bytes.size());
  ZerosToSpaces(bytes_.data(), bytes.size());
  decoded_ = file.DecodeText(bytes);
  return decoded_;
}

}  // namespace topic_text
