#include "topics/body_lines.h"

#include <algorithm>
#include <cstring>

#include "topics/character_scan.h"

namespace topic_text {
namespace {

using scan_detail::BlockBits;
using scan_detail::kBlockCount;

// Lines are built in a buffer that the thread keeps from one body to the next, up
// to this size; the result gets a string of its own size.
constexpr size_t kKeptScratchChars = size_t{1} << 19;

class BodyLineReader {
 public:
  BodyLineReader(std::u16string_view body, std::u16string_view deleted, size_t shortestLine, std::u16string& out)
      : body_(body), deleted_(deleted), shortestLine_(shortestLine), out_(out) {
    // The lines never hold more characters than the body: every character of
    // theirs is one of the body's, each line feed the one that ended the line.
    if (out_.size() < body_.size()) out_.resize(body_.size());
  }

  // How many characters of the buffer hold the kept lines.
  size_t Run() {
    const size_t size = body_.size();
    size_t at = 0;
    // Where the kept text not yet copied to the line begins, outside a tag.
    size_t keptFrom = 0;
    bool inTag = false;
    while (at < size) {
      if (inTag) {
        const size_t close = NextStop(at, closes_);
        if (close == size) break;  // an unclosed tag removes the rest
        inTag = false;
        at = keptFrom = close + 1;
        continue;
      }
      const size_t stop = NextStop(at, textStops_);
      Keep(keptFrom, stop);
      if (stop == size) break;
      switch (body_[stop]) {
        case u'<':
          inTag = true;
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
          if (const size_t after = DeletedEndAt(stop); after != 0) {
            at = keptFrom = after;
          } else {
            // Kept text after all, with what follows it.
            keptFrom = stop;
            at = stop + 1;
          }
          break;
      }
    }
    return lineStart_;
  }

 private:
  // The first index at or after `at` whose bit `stops` (closes_ or textStops_) of
  // its block sets; the size of the body when there is none.
  size_t NextStop(size_t at, const BlockBits& stops) {
    while (at < body_.size()) {
      if (at < block_ || at >= blockEnd_) LoadBlock(at);
      const BlockBits ahead = stops >> (at - block_);
      if (ahead != 0) return at + static_cast<size_t>(__builtin_ctz(ahead));
      at = blockEnd_;
    }
    return body_.size();
  }

  // The stops of the characters from `at`: ">" in closes_; "<", the first character
  // of the deleted marker, the line feed and a space before another in textStops_.
  void LoadBlock(size_t at) {
    using namespace scan_detail;
    block_ = at;
    const char16_t deletedStart = deleted_[0];
#if defined(__SSE2__)
    if (at + kBlockCount + 1 <= body_.size()) {
      blockEnd_ = at + kBlockCount;
      const Bytes here = BytesAt(body_, at);
      const Bytes next = BytesAt(body_, at + 1);
      closes_ = Mask(EqualBytes(here, u'>'));
      textStops_ = Mask(EqualBytes(here, u'<') | EqualBytes(here, deletedStart) | EqualBytes(here, u'\n') |
                        (EqualBytes(here, u' ') & EqualBytes(next, u' ')));
      return;
    }
#endif
    blockEnd_ = std::min(body_.size(), at + kBlockCount);
    closes_ = 0;
    textStops_ = 0;
    for (size_t i = at; i < blockEnd_; ++i) {
      const char16_t c = body_[i];
      const BlockBits bit = BlockBits{1} << (i - at);
      if (c == u'>') closes_ |= bit;
      const bool spaces = c == u' ' && i + 1 < body_.size() && body_[i + 1] == u' ';
      if (c == u'<' || c == deletedStart || c == u'\n' || spaces) textStops_ |= bit;
    }
  }

#if defined(__SSE2__)
  static BlockBits Mask(scan_detail::Bytes bytes) {
    return static_cast<BlockBits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(bytes)));
  }
#endif

  // Where the kept text that begins with the deleted marker's first character at
  // `at` ends, if the marker follows there in the kept text (tags between its
  // characters removed); 0 otherwise.
  size_t DeletedEndAt(size_t at) const {
    size_t matched = 0;
    while (matched < deleted_.size()) {
      if (at >= body_.size()) return 0;
      const char16_t c = body_[at];
      if (c == u'<') {
        const size_t close = FindLowered(body_, u'>', at + 1);
        if (close == body_.size()) return 0;
        at = close + 1;
        continue;
      }
      if (c != deleted_[matched]) return 0;
      ++matched;
      ++at;
    }
    return at;
  }

  // Appends the kept text [from, to) to the line; a space that follows one already
  // there goes, as the collapse of a run of spaces across a removed stretch.
  void Keep(size_t from, size_t to) {
    if (from < to && body_[from] == u' ' && end_ > lineStart_ && out_[end_ - 1] == u' ') ++from;
    const size_t count = to - from;
    char16_t* const into = out_.data() + end_;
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
    out_[end_++] = u'\n';
    lineStart_ = end_;
  }

  const std::u16string_view body_;
  const std::u16string_view deleted_;
  const size_t shortestLine_;
  std::u16string& out_;
  size_t end_ = 0;
  size_t lineStart_ = 0;
  // The block of characters whose stops are loaded: [block_, blockEnd_).
  size_t block_ = 0;
  size_t blockEnd_ = 0;
  BlockBits closes_ = 0;
  BlockBits textStops_ = 0;
};

}  // namespace

void CollectBodyLines(std::u16string_view body, std::u16string_view deleted, size_t shortestLine,
                      std::u16string& lines) {
  thread_local std::u16string scratch;
  const size_t kept = BodyLineReader(body, deleted, shortestLine, scratch).Run();
  lines.assign(scratch.data(), kept);
  if (scratch.capacity() > kKeptScratchChars) std::u16string().swap(scratch);
}

}  // namespace topic_text
