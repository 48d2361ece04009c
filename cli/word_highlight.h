// Marks the query's words inside a summary, so that a reader sees at a glance
// why a topic was found.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Bytes [begin, end) of a UTF-8 text.
struct ByteSpan {
  size_t begin = 0;
  size_t end = 0;
  bool operator==(const ByteSpan&) const = default;
};

// The whole words of `text` (see IsWordByte) that equal one of `words` ignoring
// A-Z case or, when `prefixes` is set, begin with one. `words` are lower-cased
// (A-Z) as QueryWords gives them. Spans are in text order and never overlap.
std::vector<ByteSpan> FindQueryWords(std::string_view text, const std::vector<std::string>& words, bool prefixes);

// `text` with each span styled as a query word; unchanged when colour is off.
std::string HighlightQueryWords(std::string_view text, const std::vector<std::string>& words, bool prefixes,
                                bool color);

}  // namespace cli
