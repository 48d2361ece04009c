// Index words are 8-bit strings in the help file's code page; lookups compare them
// as wide strings. Most words are ASCII, which every CHM code page maps to itself,
// so those are widened into one reused buffer instead of going through the code
// page decoder and a fresh string for every entry of every node.
#pragma once

#include <string>
#include <string_view>

class CHMFile;

class IndexWordText {
 public:
  explicit IndexWordText(const CHMFile& file) : file_(file) {}

  // Valid until the next call.
  const std::u16string& Widen(std::string_view bytes);

 private:
  const CHMFile& file_;
  std::u16string text_;
};
