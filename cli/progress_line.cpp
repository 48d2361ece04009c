#include "cli/progress_line.h"

#include <algorithm>

#include "cli/text_layout.h"

namespace cli {

ProgressLine::ProgressLine(std::ostream& stream, bool isEnabled) : out_(stream), enabled_(isEnabled) {}

ProgressLine::~ProgressLine() { Erase(); }

std::string ProgressLine::TextOf(const CHMParser::SearchProgress& progress) {
  if (progress.summarizing) return "cutting summaries\u2026";
  // Told after each file, the count is of files done: the one being searched is
  // the next, and after the last file the last one stays on the line.
  const size_t current = std::min(progress.filesSearched + 1, progress.fileCount);
  return "searching " + std::to_string(current) + " of " + std::to_string(progress.fileCount) + " files\u2026";
}

void ProgressLine::Show(const CHMParser::SearchProgress& progress) {
  if (!enabled_ || progress.fileCount <= 1) return;
  Draw(TextOf(progress));
}

std::string ProgressLine::IndexingText(const std::u16string& chmPath, uint32_t done, uint32_t total) {
  const size_t slash = chmPath.rfind(u'/');
  const std::u16string name = slash == std::u16string::npos ? chmPath : chmPath.substr(slash + 1);
  const uint32_t percent = total == 0 ? 100 : static_cast<uint32_t>(uint64_t{done} * 100 / total);
  return "indexing " + PrintableText(name) + ": " + std::to_string(percent) + " % of " + std::to_string(total) +
         " topics\u2026";
}

void ProgressLine::ShowIndexing(const std::u16string& chmPath, uint32_t done, uint32_t total) {
  if (enabled_) Draw(IndexingText(chmPath, done, total));
}

void ProgressLine::Draw(const std::string& text) {
  if (text == drawnText_) return;
  const size_t columns = DisplayColumns(text);
  // A shorter text leaves the tail of the longer one unless it is padded over.
  out_ << '\r' << PadRight(text, drawnColumns_) << std::flush;
  drawnColumns_ = std::max(columns, drawnColumns_);
  drawnText_ = text;
}

void ProgressLine::Erase() {
  if (drawnColumns_ == 0) return;
  out_ << '\r' << std::string(drawnColumns_, ' ') << '\r' << std::flush;
  drawnColumns_ = 0;
  drawnText_.clear();
}

}  // namespace cli
