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
// then remove nothing, and the remaining ones are done in one pass from the body's
// opening on (CollectBodyLines), which finds the body's end, and meets any opening
// of a comment, script or style sheet (or, for a page cut after its document's
// end, a "</html" inside the body) at a "<" it stops at anyway. Only the pages
// where it meets one are read by the stages, from the body found first.
#include <string_view>

#include "topics/body_lines.h"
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
constexpr std::u16string_view kHeadEnd = u"</head";
constexpr std::u16string_view kTitleEnd = u"</title";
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
constexpr std::u16string_view kNoBreakSpaceReference = u"&#160;";
constexpr MarkerMatcher kNoBreakSpace(kNoBreakSpaceReference);
// Shorter lines are separators and symbols, such as a lone "|" or "©", not text.
constexpr size_t kShortestLine = 3;

// The stages after the body stretch, each feeding the next, for a body that may
// hold a comment, script or style sheet.
class BodyTextStream {
 public:
  void Run(std::u16string_view text) {
    comments_.Push(text);
    comments_.Finish();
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

// Where a marker the body scan looks for may stand: its first four characters
// (letters in either case). Comparing four passes over the many tags that begin
// like one ("<span", "</b>", "</h2>") without a stop.
template <class Block, class Equal, class Matching>
Block QuarterMatches(const Block (&at)[4], std::u16string_view marker, Equal equal, Matching matching) {
  Block match = equal(at[0], marker[0]);
  for (size_t i = 1; i < 4; ++i) match &= matching(at[i], marker[i]);
  return match;
}

// The first index at or after `from` where "/body>", an opening of a comment,
// script or style sheet, or the document's end "</html" may stand; the size of the
// text when there is none.
size_t FindBodyEndOrBlock(std::u16string_view text, size_t from) {
  using namespace topic_text::scan_detail;
  static constexpr std::u16string_view kLooked[] = {kBodyEnd, kCommentOpening, kScriptOpening, kStyleOpening,
                                                    CHMIntruder::kDocumentEnd};
  const size_t size = text.size();
  size_t at = from;
#if defined(__SSE2__)
  for (; at + kByteCount + 3 <= size; at += kByteCount) {
    const Bytes blocks[4] = {BytesAt(text, at), BytesAt(text, at + 1), BytesAt(text, at + 2), BytesAt(text, at + 3)};
    Bytes any{};
    for (std::u16string_view marker : kLooked) any |= QuarterMatches(blocks, marker, EqualBytes, MatchingBytes);
    const size_t byte = FirstByte(any);
    if (byte != kByteCount) return at + byte;
  }
#endif
  for (; at + kLaneCount + 3 <= size; at += kLaneCount) {
    const Lanes blocks[4] = {LanesAt(text, at), LanesAt(text, at + 1), LanesAt(text, at + 2), LanesAt(text, at + 3)};
    Lanes any{};
    for (std::u16string_view marker : kLooked) any |= QuarterMatches(blocks, marker, EqualLanes, MatchingLanes);
    const size_t lane = FirstLane(any);
    if (lane != kLaneCount) return at + lane;
  }
  for (; at + 3 < size; ++at) {
    for (std::u16string_view marker : kLooked) {
      if (text[at] == marker[0] && Matches(text[at + 1], marker[1]) && Matches(text[at + 2], marker[2]) &&
          Matches(text[at + 3], marker[3])) {
        return at;
      }
    }
  }
  return size;
}

// Whether a "</html" begins at an index from `from` up to `to`, not included.
bool DocumentEndIn(std::u16string_view text, size_t from, size_t to) {
  const std::u16string_view stretch = text.substr(0, to + CHMIntruder::kDocumentEnd.size() - 1);
  return topic_text::FindMarker(stretch, CHMIntruder::kDocumentEnd, from) != std::u16string_view::npos;
}

// Where the body begins: at the first "<body" (at the page's start too); in a page
// written without one, which HTML allows, after the first "</head...>", else after
// the first "</title...>", else at the page's start. The text's size when the tag
// that ends the head is never closed.
size_t BodyStartOf(std::u16string_view text) {
  const size_t body = topic_text::FindMarker(text, kBodyStart);
  if (body != std::u16string_view::npos) return body;
  for (const std::u16string_view headEnd : {kHeadEnd, kTitleEnd}) {
    const size_t at = topic_text::FindMarker(text, headEnd);
    if (at == std::u16string_view::npos) continue;
    const size_t close = text.find(u'>', at + headEnd.size());
    return close == std::u16string_view::npos ? text.size() : close + 1;
  }
  return 0;
}

// The stretch from the body's start (BodyStartOf) through the end of the first
// "/body>" after it, or to the text's end when none follows. The end is looked for
// together with the blocks before it, in one scan, until a block turns up.
//
// No block opening can run on into "/body>": none of them holds a "/", so one that
// begins before "/body>" ends before it too.
//
// With `documentEnd`, also tells whether a "</html" begins after the first
// character and before the body's end; where none does, cutting the text after the
// document's end leaves the body as it is, so the cut needs no scan of its own.
Body BodyOf(std::u16string_view text, bool* documentEnd = nullptr) {
  const size_t start = BodyStartOf(text);
  if (start == text.size()) return {};
  const auto documentEndIn = [&](size_t from, size_t to) { return DocumentEndIn(text, from, to); };
  bool endSeen = documentEnd != nullptr && start > 1 && documentEndIn(1, start);
  bool blocks = false;
  size_t end = FindBodyEndOrBlock(text, start);
  for (; end < text.size(); end = FindBodyEndOrBlock(text, end + 1)) {
    if (topic_text::MarkerAt(text, kBodyEnd, end)) break;
    if (OpensBlock(text, end)) {
      blocks = true;
      const size_t blockStart = end;
      end = topic_text::FindMarker(text, kBodyEnd, end);
      if (documentEnd != nullptr) {
        endSeen = endSeen || documentEndIn(blockStart, end == std::u16string_view::npos ? text.size() : end);
      }
      break;
    }
    endSeen = endSeen || topic_text::MarkerAt(text, CHMIntruder::kDocumentEnd, end);
  }
  if (documentEnd != nullptr) *documentEnd = endSeen;
  // Without "/body>" after its start, the body runs to the end of the text.
  if (end == std::u16string_view::npos || end >= text.size()) return {text.substr(start), blocks};
  return {text.substr(start, end - start + kBodyEnd.size()), blocks};
}

// What one pass over a body can take on: all but the blocks, and, when the text is
// to end with its document, the document's end.
constexpr std::u16string_view kBlockOpenings[] = {kCommentOpening, kScriptOpening, kStyleOpening};
constexpr std::u16string_view kBlockOpeningsAndDocumentEnd[] = {kCommentOpening, kScriptOpening, kStyleOpening,
                                                                CHMIntruder::kDocumentEnd};
constexpr topic_text::PlainBodyMarkers kPlainBody{kNoBreakSpaceReference, kBodyEnd, kBlockOpenings};
constexpr topic_text::PlainBodyMarkers kPlainDocumentBody{kNoBreakSpaceReference, kBodyEnd,
                                                          kBlockOpeningsAndDocumentEnd};
constexpr topic_text::PlainBodyMarkers kPlainStretch{kNoBreakSpaceReference, kBodyEnd, {}};

// Lines kept from a body: false when there are none.
bool TakeLines(std::u16string& kept, std::u16string& lines) {
  // A removal step that leaves nothing leaves nothing to the steps after it either,
  // so "no line" also stands for every earlier step that left nothing.
  if (kept.empty()) return false;
  lines = std::move(kept);
  return true;
}

// The lines of the body stretch; false when none is kept.
bool LinesOf(const Body& body, std::u16string& lines) {
  std::u16string kept;
  if (body.mayHoldBlocks ||
      topic_text::CollectBodyLines(body.text, kPlainStretch, kShortestLine, kept) !=
          topic_text::BodyLinesResult::kCollected) {
    BodyTextStream stream;
    stream.Run(body.text);
    kept = stream.TakeLines();
  }
  return TakeLines(kept, lines);
}

// The body lines of `page`, cut after its document's end first with
// `cutAtDocumentEnd`. Most pages are read by one pass from the body's opening on;
// the others, by the body found first and the stages.
bool ExtractLines(std::u16string_view page, bool cutAtDocumentEnd, std::u16string& lines) {
  // Without "<body" the body's start depends on what the cut may take away ("</head"
  // or "</title" past the document's end): such a page, seldom met, is cut first.
  if (cutAtDocumentEnd && topic_text::FindMarker(page, kBodyStart) == std::u16string_view::npos) {
    return ExtractLines(page.substr(0, CHMIntruder::DocumentLength(page)), false, lines);
  }
  const size_t start = BodyStartOf(page);
  if (start == page.size()) return false;
  // Before the body, the head: one short scan of its own. A "</html" that begins
  // in the head may end in the body.
  if (!cutAtDocumentEnd || start <= 1 || !DocumentEndIn(page, 1, start)) {
    std::u16string kept;
    switch (topic_text::CollectBodyLines(page.substr(start), cutAtDocumentEnd ? kPlainDocumentBody : kPlainBody,
                                         kShortestLine, kept)) {
      case topic_text::BodyLinesResult::kCollected:
        return TakeLines(kept, lines);
      case topic_text::BodyLinesResult::kNoBodyEnd:
        return false;
      case topic_text::BodyLinesResult::kUnhandled:
        break;
    }
  }
  if (!cutAtDocumentEnd) {
    const Body body = BodyOf(page);
    return !body.text.empty() && LinesOf(body, lines);
  }
  bool documentEndBefore = false;
  const Body body = BodyOf(page, &documentEndBefore);
  if (body.text.empty()) return false;
  if (documentEndBefore) return ExtractLines(page.substr(0, CHMIntruder::DocumentLength(page)), false, lines);
  return LinesOf(body, lines);
}

}  // namespace

bool CHMIntruder::ExtractBodyText(std::u16string& text) { return ExtractBodyText(std::u16string_view(text), text); }

bool CHMIntruder::ExtractBodyText(std::u16string_view page, std::u16string& lines) {
  return ExtractLines(page, false, lines);
}

bool CHMIntruder::ExtractDocumentBodyText(std::u16string_view page, std::u16string& lines) {
  return ExtractLines(page, true, lines);
}
