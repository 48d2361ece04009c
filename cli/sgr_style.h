// Terminal colours of the plain listing, as SGR escape sequences.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// What a piece of text is; each role has one look.
enum class TextRole {
  kRank,       // the rank of a hit: cyan, so that the eye finds the start of each hit
  kTopicTitle, // the topic title: bold
  kQueryWord,  // a query word inside a summary: bold red, as grep marks its matches
};

// `text` between the role's SGR code and a reset; `text` alone when colour is off.
std::string Styled(std::string_view text, TextRole role, bool color);

}  // namespace cli
