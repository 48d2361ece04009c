/*
 * Widens an ASCII word byte by byte and others through the file's decoder, both into one buffer
 * that the next call overwrites.
 */
#include "fts/index_word_text.h"

#include <algorithm>

#include "chmfile.h"

const std::u16string& IndexWordText::Widen(std::string_view bytes) {
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    text_ = file_.DecodeText(bytes);
    return text_;
  }
  text_.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) text_[i] = static_cast<char16_t>(bytes[i]);
  return text_;
}
