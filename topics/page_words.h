// The words of one topic page, for an index of our own: the words of its title and
// of its visible text, each list in the order the words stand.
//
// The page's HTML is read as a reader sees it: tags separate words, character
// references are decoded, and the head (but for its title), scripts, styles and
// comments are left out. A word is a run of letters and digits; in Chinese,
// Japanese and Korean text every character beyond ASCII is a word of its own, as
// queries are split. Words come lowered (capitals of the Latin, Greek and Cyrillic
// blocks too, as help compilers lower them) and folded as the search folds a
// keyword, so a lookup compares them as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "query/char_folder.h"

struct PageWords {
  std::vector<std::u16string> title;
  std::vector<std::u16string> body;
};

class PageWordSplitter {
 public:
  explicit PageWordSplitter(uint32_t languageId);

  // The words of the page `html` (decoded text).
  PageWords Split(std::u16string_view html) const;
  // The text of the page's <title>, entities decoded and spaces collapsed; empty
  // when it has none.
  std::u16string PageTitle(std::u16string_view html) const;
  // The words of plain text, appended to `words`.
  void SplitText(std::u16string_view text, std::vector<std::u16string>& words) const;

 private:
  bool eachCharacterAWord_;
  CCharFolder folder_;
};

// The page's bytes as text: by its byte-order mark, else the character set its
// <meta> names, else as UTF-8 when they are well-formed UTF-8, else in the code
// page of `lcid`.
std::u16string DecodePageBytes(std::string_view bytes, uint32_t lcid);
