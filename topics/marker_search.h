// Finding HTML markers in page text whatever their letter case.
#pragma once

#include <cstddef>
#include <string_view>

namespace topic_text {

// Index of the first occurrence of `lowerMarker` (which must be lower case) in
// `text` at or after `from`, comparing with A-Z lower-cased; npos when there is
// none. Lower-casing only A-Z keeps every index of the text valid for cutting the
// text in its own case.
std::size_t FindMarker(std::u16string_view text, std::u16string_view lowerMarker,
                       std::size_t from = 0);

// True when `text` holds `lowerMarker` at `at`, compared as FindMarker does.
bool MarkerAt(std::u16string_view text, std::u16string_view lowerMarker, std::size_t at);

}  // namespace topic_text
