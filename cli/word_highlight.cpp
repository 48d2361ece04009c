/*
 * Splits UTF-8 text into runs of word bytes, tests each run against the query words and rebuilds
 * the text with the matching runs styled. FindQueryWords yields ascending, disjoint spans, which
 * lets HighlightQueryWords copy the text between them in one pass.
 */
#include "cli/word_highlight.h"

#include "cli/query_words.h"
#include "cli/sgr_style.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

bool Matches(std::string_view textWord, const std::string& queryWord, bool prefixes) {
  if (textWord.size() < queryWord.size()) return false;
  if (!prefixes && textWord.size() != queryWord.size()) return false;
  // The size checks above make this one compare serve both modes: "button" matches "butt" with
  // prefixes and fails without them.
  return platform::EqualsNoCase(textWord.substr(0, queryWord.size()), queryWord);
}

bool MatchesAny(std::string_view textWord, const std::vector<std::string>& words, bool prefixes) {
  for (const std::string& word : words) {
    if (Matches(textWord, word, prefixes)) return true;
  }
  return false;
}

}  // namespace

std::vector<ByteSpan> FindQueryWords(std::string_view text, const std::vector<std::string>& words, bool prefixes) {
  std::vector<ByteSpan> spans;
  size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && !IsWordByte(text[position])) ++position;
    const size_t begin = position;
    while (position < text.size() && IsWordByte(text[position])) ++position;
    // The run is empty when only non-word bytes were left at the end of the text.
    if (position > begin && MatchesAny(text.substr(begin, position - begin), words, prefixes)) {
      spans.push_back({begin, position});
    }
  }
  return spans;
}

std::string HighlightQueryWords(std::string_view text, const std::vector<std::string>& words, bool prefixes,
                                bool color) {
  if (!color) return std::string(text);
  std::string out;
  // End of the text already emitted: for "a cat b" with span [2, 5), "a " and the styled "cat" go
  // out in the loop and " b" after it.
  size_t copied = 0;
  for (const ByteSpan& span : FindQueryWords(text, words, prefixes)) {
    out += text.substr(copied, span.begin - copied);
    out += Styled(text.substr(span.begin, span.end - span.begin), TextRole::kQueryWord, true);
    copied = span.end;
  }
  out += text.substr(copied);
  return out;
}

}  // namespace cli
