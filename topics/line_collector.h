// The last stage of body text extraction: the stream of plain text becomes the
// page's lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace topic_text {

// Collapses every run of spaces to one space, splits the text at line feeds, trims
// each line of white space and keeps the lines of at least `shortestLine`
// characters, each followed by a line feed. What follows the last line feed is a
// line like the others: a body written on one line keeps its text. The line being
// read is built in place at the end of the result.
class LineCollector {
 public:
  explicit LineCollector(size_t shortestLine) : shortestLine_(shortestLine) {}

  void Push(std::u16string_view text);

  void Finish() { EndLine(); }

  // The kept lines; the collector is spent.
  std::u16string Take() { return std::move(lines_); }

 private:
  void EndLine();

  const size_t shortestLine_;
  bool afterSpace_ = false;
  std::u16string lines_;
  // Where the line being read begins in lines_.
  size_t lineStart_ = 0;
};

}  // namespace topic_text
