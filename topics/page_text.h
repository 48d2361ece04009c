// A topic page's bytes read and decoded into buffers that a thread reuses from one
// page to the next.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chmfile.h"
#include "topics/scratch_buffer.h"

namespace topic_text {

// A summary pass reads thousands of pages of a few kilobytes one after the other;
// reading each into buffers of its own would allocate, fill and free two buffers a
// page. These buffers keep their size between pages, up to kKeptBytes: a rare
// large page still gets buffers of its own size, which go once it is done.
class PageText {
 public:
  // Pages read into buffers larger than this give them back after use.
  static constexpr size_t kKeptBytes = size_t{1} << 20;

  // The buffers of the calling thread.
  static PageText& OfThisThread();

  // Reads up to `maxBytes` of `page` from `file` and decodes them as `file.DecodeText`
  // would, zero bytes read as spaces. The view lasts until the next Read or Release
  // on this thread; empty when the page has no bytes (or none could be read).
  std::u16string_view Read(const CHMFile& file, const chmUnitInfo& page, uint64_t maxBytes);
  // Gives back buffers beyond kKeptBytes.
  void Release();

 private:
  // Fills bytes_ from its start; returns how many bytes were read.
  size_t ReadBytes(const CHMFile& file, const chmUnitInfo& page, uint64_t maxBytes);
  std::u16string_view Decode(const CHMFile& file, std::string_view bytes);

  // The length of what they hold is returned, not kept in their size.
  ScratchBuffer<char> bytes_;
  ScratchBuffer<char16_t> text_;
  // The text of a page that is not all ASCII, as the file decodes it.
  std::u16string decoded_;
};

// Widens the ASCII bytes of `bytes` into `text` (which holds as many characters),
// each zero byte made a space, and stops at the first byte above 0x7F. Returns how
// many bytes were widened: all of them when the bytes are ASCII.
size_t WidenAsciiBytes(std::string_view bytes, char16_t* text);

}  // namespace topic_text
