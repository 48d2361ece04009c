#include "cli/progress_line.h"

#include <algorithm>

#include "cli/text_layout.h"

namespace cli {

ProgressLine::ProgressLine(std::ostream& stream, bool isEnabled) : out(stream), enabled(isEnabled) {}

ProgressLine::~ProgressLine() { Erase(); }

std::string ProgressLine::TextOf(const CHMParser::SearchProgress& progress) {
  if (progress.summarizing) return "cutting summaries\u2026";
  // Told after each file, the count is of files done: the one being searched is
  // the next, and after the last file the last one stays on the line.
  const size_t current = std::min(progress.filesSearched + 1, progress.fileCount);
  return "searching " + std::to_string(current) + " of " + std::to_string(progress.fileCount) + " files\u2026";
}

void ProgressLine::Show(const CHMParser::SearchProgress& progress) {
  if (!enabled || progress.fileCount <= 1) return;
  const std::string text = TextOf(progress);
  if (text == drawnText) return;
  const size_t columns = DisplayColumns(text);
  // A shorter text leaves the tail of the longer one unless it is padded over.
  out << '\r' << PadRight(text, drawnColumns) << std::flush;
  drawnColumns = std::max(columns, drawnColumns);
  drawnText = text;
}

void ProgressLine::Erase() {
  if (drawnColumns == 0) return;
  out << '\r' << std::string(drawnColumns, ' ') << '\r' << std::flush;
  drawnColumns = 0;
  drawnText.clear();
}

}  // namespace cli
