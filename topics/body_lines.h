// The lines of a body that holds no comment, script or style sheet, read in one
// pass over it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace topic_text {

// Gives what the stages TagRemover, MarkerDeleter of `deleted` and
// LineCollector(shortestLine) give for `body` one after the other: tags removed,
// every `deleted` of the remaining text deleted, runs of spaces collapsed, and the
// trimmed lines of at least `shortestLine` characters, each followed by a line
// feed. `lines` is replaced by them.
//
// `deleted` must begin with an ASCII character that is no letter and that it holds
// nowhere else, and must hold none of "<", ">", " " and the line feed: an
// occurrence then starts at that character and nowhere inside another, so it is
// only looked for where that character stands.
//
// The stages hand each other a piece of text between every two tags; here the
// characters that end a piece or need work (the ends of tags, the first character
// of `deleted`, line feeds and spaces that follow one another) are found together,
// sixteen at a time, and the text between them goes straight to the lines.
void CollectBodyLines(std::u16string_view body, std::u16string_view deleted, size_t shortestLine,
                      std::u16string& lines);

}  // namespace topic_text
