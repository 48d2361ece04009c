#include "topics/line_collector.h"

#include <algorithm>

#include "topics/character_scan.h"

namespace topic_text {

void LineCollector::Push(std::u16string_view text) {
  // Markup hands on a great many pieces that are a lone line feed between two tags;
  // one that ends an empty line leaves nothing to keep.
  if (text.size() == 1 && text[0] == u'\n' && lines_.size() == lineStart_ && shortestLine_ > 0) {
    afterSpace_ = false;
    return;
  }
  size_t at = 0;
  while (at < text.size()) {
    if (afterSpace_) {
      // The rest of a run of spaces that one space already stands for.
      while (at < text.size() && text[at] == u' ') ++at;
      if (at == text.size()) break;
      afterSpace_ = false;
    }
    // Up to the next stop the text goes on as it is, single spaces included.
    const size_t stop = FindFeedOrSpaceRun(text, at);
    lines_.append(text.substr(at, stop - at));
    if (stop == text.size()) break;
    at = stop + 1;
    if (text[stop] == u'\n') {
      EndLine();
    } else {
      lines_.push_back(u' ');
      afterSpace_ = true;
    }
  }
}

void LineCollector::EndLine() {
  // Trimming can only shorten a line that is too short already.
  if (lines_.size() - lineStart_ < shortestLine_) {
    lines_.resize(lineStart_);
    return;
  }
  size_t begin = lineStart_;
  size_t end = lines_.size();
  while (begin < end && IsWhiteSpaceAt(lines_, begin)) ++begin;
  while (end > begin && IsWhiteSpaceAt(lines_, end - 1)) --end;
  if (end - begin < shortestLine_) {
    lines_.resize(lineStart_);
    return;
  }
  std::copy(lines_.begin() + static_cast<std::ptrdiff_t>(begin),
            lines_.begin() + static_cast<std::ptrdiff_t>(end),
            lines_.begin() + static_cast<std::ptrdiff_t>(lineStart_));
  lines_.resize(lineStart_ + (end - begin));
  lines_.push_back(u'\n');
  lineStart_ = lines_.size();
}

}  // namespace topic_text
