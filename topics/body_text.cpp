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
// spares their scans of it; whether it holds one is found by the same scan that
// finds the body's end.
#include <string_view>

#include "topics/character_scan.h"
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

// The body stretch, and whether it holds "<!--", "<script" or "<style" anywhere, in
// any letter case. If it holds none, the comment stage removes nothing and hands the
// body on as it is, so the script stage sees the body too and removes nothing, and
// so does the style stage: a removal that joins text into a new marker needs a
// first removal.
struct Body {
  std::u16string_view text;
  bool mayHoldBlocks = false;
};

bool OpensBlock(std::u16string_view text, size_t at) {
  return topic_text::MarkerAt(text, kCommentOpening, at) || topic_text::MarkerAt(text, kScriptOpening, at) ||
         topic_text::MarkerAt(text, kStyleOpening, at);
}

// The first index at or after `from` of a "/" before a "b" or of a "<" before a
// "!" or an "s" (letters in either case): where "/body>" or an opening of a
// comment, script or style sheet can stand. The size of the text when there is
// none.
size_t FindBodyEndOrBlock(std::u16string_view text, size_t from) {
  using namespace topic_text::scan_detail;
  const size_t size = text.size();
  size_t at = from;
#if defined(__SSE2__)
  for (; at + kByteCount + 1 <= size; at += kByteCount) {
    const Bytes here = BytesAt(text, at);
    const Bytes next = BytesAt(text, at + 1);
    const Bytes bodyEnd = EqualBytes(here, u'/') & MatchingBytes(next, u'b');
    const Bytes block = EqualBytes(here, u'<') & (EqualBytes(next, u'!') | MatchingBytes(next, u's'));
    const size_t byte = FirstByte(bodyEnd | block);
    if (byte != kByteCount) return at + byte;
  }
#endif
  for (; at + kLaneCount + 1 <= size; at += kLaneCount) {
    const Lanes here = LanesAt(text, at);
    const Lanes next = LanesAt(text, at + 1);
    const Lanes bodyEnd = EqualLanes(here, u'/') & MatchingLanes(next, u'b');
    const Lanes block = EqualLanes(here, u'<') & (EqualLanes(next, u'!') | MatchingLanes(next, u's'));
    const size_t lane = FirstLane(bodyEnd | block);
    if (lane != kLaneCount) return at + lane;
  }
  for (; at + 1 < size; ++at) {
    const char16_t next = text[at + 1];
    if (text[at] == u'/' && Matches(next, u'b')) return at;
    if (text[at] == u'<' && (next == u'!' || Matches(next, u's'))) return at;
  }
  return size;
}

// The stretch from the first "<body" through the end of the first "/body>" after
// it; empty when either is missing, or when "<body" opens the text: a real page has
// at least its "<html>" before the body. The end is looked for together with the
// blocks before it, in one scan, until a block turns up.
//
// No block opening can run on into "/body>": none of them holds a "/", so one that
// begins before "/body>" ends before it too.
Body BodyOf(std::u16string_view text) {
  const size_t start = topic_text::FindMarker(text, kBodyStart);
  if (start == std::u16string_view::npos || start == 0) return {};
  bool blocks = false;
  size_t end = FindBodyEndOrBlock(text, start);
  for (; end < text.size(); end = FindBodyEndOrBlock(text, end + 1)) {
    if (topic_text::MarkerAt(text, kBodyEnd, end)) break;
    if (OpensBlock(text, end)) {
      blocks = true;
      end = topic_text::FindMarker(text, kBodyEnd, end);
      break;
    }
  }
  if (end == std::u16string_view::npos || end == text.size()) return {};
  return {text.substr(start, end - start + kBodyEnd.size()), blocks};
}

}  // namespace

bool CHMIntruder::ExtractBodyText(std::u16string& text) { return ExtractBodyText(std::u16string_view(text), text); }

bool CHMIntruder::ExtractBodyText(std::u16string_view page, std::u16string& lines) {
  const Body body = BodyOf(page);
  if (body.text.empty()) return false;
  BodyTextStream stream;
  stream.Run(body.text, body.mayHoldBlocks);
  // A removal step that leaves nothing leaves nothing to the steps after it either,
  // so "no line" also stands for every earlier step that left nothing.
  std::u16string kept = stream.TakeLines();
  if (kept.empty()) return false;
  lines = std::move(kept);
  return true;
}
