// The lines of a body that holds no comment, script or style sheet, read in one
// pass that also finds where the body ends.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace topic_text {

// The markers the pass looks for, all lower case.
struct PlainBodyMarkers {
  // Deleted from the text left once tags are removed. It begins with an ASCII
  // character that is no letter and that it holds nowhere else, and holds none of
  // "<", ">", " " and the line feed: an occurrence then starts at that character
  // and nowhere inside another, so it is only looked for where that character
  // stands.
  std::u16string_view deleted;
  // Ends the body with its last character, a ">"; holds no "<".
  std::u16string_view bodyEnd;
  // Markers of three characters or more that begin with "<" and that the pass does
  // not handle: where one begins inside the body, the pass gives up. Their second
  // and third characters are lower-case letters or punctuation from U+0020 to
  // U+003F, which setting the bit that lower-cases A-Z leaves as they are.
  std::span<const std::u16string_view> unhandled;
};

enum class BodyLinesResult {
  kCollected,  // `lines` holds the body's lines
  kNoBodyEnd,  // the text holds no body end
  kUnhandled,  // the body holds an unhandled marker, or what the pass cannot be sure of
};

// `fromBody` begins with the body's opening; the body runs to the end of the first
// `bodyEnd` after that. Gives, in `lines`, what the stages TagRemover, MarkerDeleter
// of `deleted` and LineCollector(shortestLine) give for the body one after the
// other: tags removed, every `deleted` of the remaining text deleted, runs of
// spaces collapsed, and the trimmed lines of at least `shortestLine` characters,
// each followed by a line feed. `lines` is assigned only with kCollected.
//
// The stages hand each other a piece of text between every two tags; here the
// characters that end a piece or need work (both ends of tags, the first character
// of `deleted`, line feeds and spaces that follow one another) are found together,
// sixteen at a time, and the text between them goes straight to the lines. Every
// "<" and ">" is a stop, so the unhandled markers and the body's end are checked
// where they may begin or end, with no scan of the body of their own.
BodyLinesResult CollectBodyLines(std::u16string_view fromBody, const PlainBodyMarkers& markers, size_t shortestLine,
                                 std::u16string& lines);

}  // namespace topic_text
