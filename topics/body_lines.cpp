#include "topics/body_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/wide_string.h"
#include "topics/character_scan.h"
#include "topics/marker_search.h"
#include "topics/scratch_buffer.h"

namespace topic_text {
namespace {

using scan_detail::BlockBits;
using scan_detail::kBlockCount;

// Lines are built in a buffer that the thread keeps from one body to the next, up
// to this many bytes; the result gets a string of its own size.
constexpr size_t kKeptScratchBytes = size_t{1} << 20;
// The least the buffer grows to: most pages' lines fit.
constexpr size_t kFirstScratchChars = size_t{1} << 12;

class BodyLineReader {
 public:
  BodyLineReader(std::u16string_view text, const PlainBodyMarkers& markers, size_t shortestLine,
                 ScratchBuffer<char16_t>& out)
      : body_(text), markers_(markers), shortestLine_(shortestLine), out_(out) {}

  // With kCollected, LinesLength() tells how many characters of the buffer hold
  // the lines.
  BodyLinesResult Run() {
    const size_t size = body_.size();
    size_t at = 0;
    // Where the kept text not yet copied to the line begins, outside a tag.
    size_t keptFrom = 0;
    bool inTag = false;
    for (;;) {
      if (inTag) {
        const size_t stop = NextStop(at, tagStops_);
        // An unclosed tag removes the rest; without "/body>" the body runs to the end.
        if (stop == size) return Collected();
        if (body_[stop] == u'<') {
          if (Unhandled(stop)) return BodyLinesResult::kUnhandled;
          at = stop + 1;
          continue;
        }
        if (EndsBody(stop)) return Collected();
        inTag = false;
        at = keptFrom = stop + 1;
        continue;
      }
      const size_t stop = NextStop(at, textStops_);
      Keep(keptFrom, stop);
      if (stop == size) return Collected();
      switch (body_[stop]) {
        case u'<':
          if (Unhandled(stop)) return BodyLinesResult::kUnhandled;
          inTag = true;
          at = stop + 1;
          break;
        case u'>':
          // A "/body>" outside a tag is text of the body's last line, its ">" too.
          if (EndsBody(stop)) {
            Keep(stop, stop + 1);
            return Collected();
          }
          // Kept text, with what follows it.
          keptFrom = stop;
          at = stop + 1;
          break;
        case u'\n':
          EndLine();
          at = keptFrom = stop + 1;
          break;
        case u' ':
          // The first of a run of spaces stands for it.
          Keep(stop, stop + 1);
          at = stop + 1;
          while (at < size && body_[at] == u' ') ++at;
          keptFrom = at;
          break;
        default:
          switch (DeletedAt(stop)) {
            case Deletion::kDeleted:
              at = keptFrom = stop + markers_.deleted.size();
              break;
            case Deletion::kKept:
              keptFrom = stop;
              at = stop + 1;
              break;
            case Deletion::kUnsure:
              return BodyLinesResult::kUnhandled;
          }
          break;
      }
    }
  }

  size_t LinesLength() const { return lineStart_; }

 private:
  // The body's end ends its last line too: the text after the last line feed is a
  // line like the others.
  BodyLinesResult Collected() {
    EndLine();
    return BodyLinesResult::kCollected;
  }

  enum class Deletion { kDeleted, kKept, kUnsure };

  // The first index at or after `at` whose bit `stops` (tagStops_ or textStops_,
  // which LoadBlock sets) of its block sets; the size of the text when there is
  // none.
  size_t NextStop(size_t at, const BlockBits& stops) {
    while (at < body_.size()) {
      if (at >= blockEnd_) LoadBlock(at);
      const BlockBits ahead = stops >> (at - block_);
      if (ahead != 0) return at + static_cast<size_t>(__builtin_ctz(ahead));
      at = blockEnd_;
    }
    return body_.size();
  }

  // The stops of the characters from `at`: "<" and ">" in both; in textStops_ also
  // the first character of the deleted marker, the line feed and a space before
  // another.
  void LoadBlock(size_t at) {
    using namespace scan_detail;
    block_ = at;
    const char16_t deletedStart = markers_.deleted[0];
#if defined(__SSE2__)
    if (at + kBlockCount + 1 <= body_.size()) {
      blockEnd_ = at + kBlockCount;
      const Bytes here = BytesAt(body_, at);
      const Bytes next = BytesAt(body_, at + 1);
      const Bytes tagEnds = EqualBytes(here, u'<') | EqualBytes(here, u'>');
      tagStops_ = Mask(tagEnds);
      textStops_ = Mask(tagEnds | EqualBytes(here, deletedStart) | EqualBytes(here, u'\n') |
                        (EqualBytes(here, u' ') & EqualBytes(next, u' ')));
      return;
    }
#endif
    blockEnd_ = std::min(body_.size(), at + kBlockCount);
    tagStops_ = 0;
    textStops_ = 0;
    for (size_t i = at; i < blockEnd_; ++i) {
      const char16_t c = body_[i];
      const BlockBits bit = BlockBits{1} << (i - at);
      const bool tagEnd = c == u'<' || c == u'>';
      const bool spaces = c == u' ' && i + 1 < body_.size() && body_[i + 1] == u' ';
      if (tagEnd) tagStops_ |= bit;
      if (tagEnd || c == deletedStart || c == u'\n' || spaces) textStops_ |= bit;
    }
  }

#if defined(__SSE2__)
  static BlockBits Mask(scan_detail::Bytes bytes) {
    return static_cast<BlockBits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(bytes)));
  }
#endif

  // Whether an unhandled marker begins at the "<" at `at`. Their second characters
  // pass over nearly every tag at once.
  bool Unhandled(size_t at) const {
    if (body_.size() - at < 3) return false;
    if ((unhandledKeys_ & KeyBit(body_[at + 1], body_[at + 2])) == 0) return false;
    const char16_t second = platform::ToLowerAscii(body_[at + 1]);
    const char16_t third = platform::ToLowerAscii(body_[at + 2]);
    for (std::u16string_view marker : markers_.unhandled) {
      if (marker[1] == second && marker[2] == third && MarkerAt(body_, marker, at)) return true;
    }
    return false;
  }

  // A bit for the second and third characters of a marker, so that the markers'
  // bits together pass over the common tags in one test: "</td" and "</html" share
  // their second character, not their key. Setting the bit that lower-cases A-Z
  // gives a character the key of its lower case, and changes no character the
  // markers hold, so no text that holds a marker in any letter case misses it.
  static constexpr uint64_t KeyBit(char16_t second, char16_t third) {
    return uint64_t{1} << (((second | 0x20) ^ ((third | 0x20) << 1)) & 63);
  }

  static uint64_t KeysOf(std::span<const std::u16string_view> markers) {
    uint64_t keys = 0;
    for (std::u16string_view marker : markers) keys |= KeyBit(marker[1], marker[2]);
    return keys;
  }

  // Whether the ">" at `at` ends the body's end marker. The opening "<body" stands
  // before any that ends the body.
  bool EndsBody(size_t at) const {
    const size_t length = markers_.bodyEnd.size();
    if (at + 1 < length) return false;
    const size_t begin = at + 1 - length;
    return body_[begin] == markers_.bodyEnd[0] && MarkerAt(body_, markers_.bodyEnd, begin);
  }

  // Whether the deleted marker stands at `at` in the kept text. The characters
  // just after its first one are the kept text only up to a tag; a tag among them
  // is so rare that the pass leaves such a text to the stages rather than follow it.
  Deletion DeletedAt(size_t at) const {
    const std::u16string_view deleted = markers_.deleted;
    for (size_t i = 1; i < deleted.size(); ++i) {
      if (at + i >= body_.size()) return Deletion::kKept;
      const char16_t c = body_[at + i];
      if (c == u'<') return Deletion::kUnsure;
      if (c != deleted[i]) return Deletion::kKept;
    }
    return Deletion::kDeleted;
  }

  // Appends the kept text [from, to) to the line; a space that follows one already
  // there goes, as the collapse of a run of spaces across a removed stretch.
  void Keep(size_t from, size_t to) {
    // Between two tags there is often nothing at all.
    if (from == to) return;
    if (body_[from] == u' ' && end_ > lineStart_ && out_.data()[end_ - 1] == u' ') ++from;
    const size_t count = to - from;
    char16_t* const into = Room(count);
    const char16_t* const source = body_.data() + from;
    // Most pieces of markup are a word or two: a call of memcpy would cost more.
    if (count < kBlockCount) {
      for (size_t i = 0; i < count; ++i) into[i] = source[i];
    } else {
      std::memcpy(into, source, count * sizeof(char16_t));
    }
    end_ += count;
  }

  // As LineCollector ends a line.
  void EndLine() {
    size_t begin = lineStart_;
    size_t end = end_;
    if (end - begin >= shortestLine_) {
      const std::u16string_view line(out_.data(), end);
      while (begin < end && IsWhiteSpaceAt(line, begin)) ++begin;
      while (end > begin && IsWhiteSpaceAt(line, end - 1)) --end;
    }
    if (end - begin < shortestLine_) {
      end_ = lineStart_;
      return;
    }
    if (begin != lineStart_) std::memmove(out_.data() + lineStart_, out_.data() + begin, (end - begin) * sizeof(char16_t));
    end_ = lineStart_ + (end - begin);
    *Room(1) = u'\n';
    lineStart_ = ++end_;
  }

  // Where `count` more characters of the lines go. The buffer grows with the
  // lines, not with the text read: a large page may keep few of its characters.
  char16_t* Room(size_t count) {
    if (out_.size() - end_ < count) out_.Grow(std::max({end_ + count, 2 * out_.size(), kFirstScratchChars}), end_);
    return out_.data() + end_;
  }

  const std::u16string_view body_;
  const PlainBodyMarkers& markers_;
  const uint64_t unhandledKeys_ = KeysOf(markers_.unhandled);
  const size_t shortestLine_;
  ScratchBuffer<char16_t>& out_;
  size_t end_ = 0;
  size_t lineStart_ = 0;
  // The block of characters whose stops are loaded: [block_, blockEnd_).
  size_t block_ = 0;
  size_t blockEnd_ = 0;
  BlockBits tagStops_ = 0;
  BlockBits textStops_ = 0;
};

}  // namespace

BodyLinesResult CollectBodyLines(std::u16string_view fromBody, const PlainBodyMarkers& markers, size_t shortestLine,
                                 std::u16string& lines) {
  thread_local ScratchBuffer<char16_t> scratch;
  BodyLineReader reader(fromBody, markers, shortestLine, scratch);
  const BodyLinesResult result = reader.Run();
  if (result == BodyLinesResult::kCollected) lines.assign(std::u16string_view(scratch.data(), reader.LinesLength()));
  scratch.ReleaseBeyond(kKeptScratchBytes);
  return result;
}

}  // namespace topic_text
