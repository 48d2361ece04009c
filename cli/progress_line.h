// The line on standard error that tells a person at a terminal how far a search
// of a help set of many files has come.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "engine/chm_parser.h"

namespace cli {

class ProgressLine {
 public:
  // Draws on `out` only when `enabled` (the caller knows whether `out` is a
  // terminal); a disabled line writes nothing at all.
  ProgressLine(std::ostream& out, bool enabled);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws the line in place. A help set of one file shows nothing: its search
  // has no steps worth telling.
  void Show(const CHMParser::SearchProgress& progress);
  // While a file's own index is built: "indexing help.chm: 40 % of 1200 topics…".
  void ShowIndexing(const std::u16string& chmPath, uint32_t done, uint32_t total);
  // Blanks what was drawn and returns the cursor to the start of the line, so
  // that whatever is printed next starts on a clean line.
  void Erase();

  // "searching 2 of 5 files…", "cutting summaries…".
  static std::string TextOf(const CHMParser::SearchProgress& progress);
  static std::string IndexingText(const std::u16string& chmPath, uint32_t done, uint32_t total);

 private:
  void Draw(const std::string& text);

  std::ostream& out_;
  bool enabled_;
  size_t drawnColumns_ = 0;  // the widest text drawn since the line was last blank
  std::string drawnText_;    // what the line shows now
};

}  // namespace cli
