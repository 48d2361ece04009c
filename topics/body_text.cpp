// Reducing a topic page's HTML to the plain lines of its body.
//
// Once the body is found, the steps (remove comments, scripts, style sheets and
// tags; delete non-breaking space references; collapse spaces; keep the trimmed
// lines) are stages of one stream over it, each handing what it keeps to the next
// as it goes. Each stage gives exactly what it would give run over the whole output
// of the one before it, so the result is that of the steps run one after the other,
// in time linear in the page and with no copy of the text between the steps.
//
// Most bodies hold no comment, script or style sheet at all; those three steps
// then remove nothing, and the body goes straight to the removal of tags, which
// spares two full scans of it.
#include <string_view>

#include "topics/chm_intruder.h"
#include "topics/line_collector.h"
#include "topics/marker_deleter.h"
#include "topics/marker_matcher.h"
#include "topics/marker_search.h"
#include "topics/stretch_remover.h"
#include "topics/tag_remover.h"

namespace {

using topic_text::LineCollector;
using topic_text::MarkerDeleter;
using topic_text::MarkerMatcher;
using topic_text::StretchRemover;
using topic_text::TagRemover;

constexpr std::u16string_view kBodyStart = u"<body";
constexpr std::u16string_view kBodyEnd = u"/body>";
constexpr std::u16string_view kCommentOpening = u"<!--";
constexpr std::u16string_view kScriptOpening = u"<script";
constexpr std::u16string_view kStyleOpening = u"<style";
constexpr MarkerMatcher kCommentStart(kCommentOpening);
constexpr MarkerMatcher kCommentEnd(u"-->");
constexpr MarkerMatcher kScriptStart(kScriptOpening);
constexpr MarkerMatcher kScriptEnd(u"script>");
constexpr MarkerMatcher kStyleStart(kStyleOpening);
constexpr MarkerMatcher kStyleEnd(u"style>");
// Deleted, not made a space; no other reference is decoded. It holds no letter, so
// matching it in any letter case is matching it exactly.
constexpr MarkerMatcher kNoBreakSpace(u"&#160;");
// Shorter lines are separators and symbols, such as a lone "|" or "©", not text.
constexpr size_t kShortestLine = 3;

// The stages after the body stretch, each feeding the next.
class BodyTextStream {
 public:
  // `mayHoldBlocks` false: the text holds no opening of a comment, script or style
  // sheet (in any letter case), so their stages would pass it on as it is.
  void Run(std::u16string_view text, bool mayHoldBlocks) {
    if (mayHoldBlocks) {
      comments_.Push(text);
      comments_.Finish();
    } else {
      tags_.Push(text);
      tags_.Finish();
    }
  }
  std::u16string TakeLines() { return lines_.Take(); }

 private:
  using NoBreakSpaces = MarkerDeleter<LineCollector>;
  using Tags = TagRemover<NoBreakSpaces>;
  using Styles = StretchRemover<Tags>;
  using Scripts = StretchRemover<Styles>;
  using Comments = StretchRemover<Scripts>;

  LineCollector lines_{kShortestLine};
  NoBreakSpaces noBreakSpaces_{kNoBreakSpace, lines_};
  Tags tags_{noBreakSpaces_};
  Styles styles_{kStyleStart, kStyleEnd, tags_};
  Scripts scripts_{kScriptStart, kScriptEnd, styles_};
  Comments comments_{kCommentStart, kCommentEnd, scripts_};
};

// Whether `body` holds "<!--", "<script" or "<style" anywhere, in any letter case.
// If it holds none, the comment stage removes nothing and hands the body on as it
// is, so the script stage sees the body too and removes nothing, and so does the
// style stage: a removal that joins text into a new marker needs a first removal.
// One scan for "<" before "!" or "s" finds every place the three can begin.
bool MayHoldBlocks(std::u16string_view body) {
  const auto next = [&](size_t from) {
    return topic_text::FindPairWithEitherSecond(body, u'<', u'!', u's', from);
  };
  for (size_t at = next(0); at < body.size(); at = next(at + 1)) {
    if (topic_text::MarkerAt(body, kCommentOpening, at) || topic_text::MarkerAt(body, kScriptOpening, at) ||
        topic_text::MarkerAt(body, kStyleOpening, at)) {
      return true;
    }
  }
  return false;
}

// The stretch from the first "<body" through the end of the first "/body>" after
// it; empty when either is missing, or when "<body" opens the text: a real page has
// at least its "<html>" before the body.
std::u16string_view BodyOf(std::u16string_view text) {
  const size_t start = topic_text::FindMarker(text, kBodyStart);
  if (start == std::u16string_view::npos || start == 0) return {};
  const size_t end = topic_text::FindMarker(text, kBodyEnd, start);
  if (end == std::u16string_view::npos) return {};
  return text.substr(start, end - start + kBodyEnd.size());
}

}  // namespace

bool CHMIntruder::ExtractBodyText(std::u16string& text) {
  const std::u16string_view body = BodyOf(text);
  if (body.empty()) return false;
  BodyTextStream stream;
  stream.Run(body, MayHoldBlocks(body));
  // A removal step that leaves nothing leaves nothing to the steps after it either,
  // so "no line" also stands for every earlier step that left nothing.
  std::u16string lines = stream.TakeLines();
  if (lines.empty()) return false;
  text = std::move(lines);
  return true;
}
