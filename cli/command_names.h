// A word typed where a command belongs that names none: the tool says so and,
// when one is close, which command was probably meant.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Edits (insertions, deletions, substitutions and swaps of two neighbouring
// letters) that turn `a` into `b`: "serch" is one from "search", "lookpu" one
// from "lookup".
size_t EditDistance(std::string_view a, std::string_view b);

// The command of `commands` nearest to `word`, when it is near enough to be the
// one meant (at most two edits, and fewer edits than `word` has letters); empty
// otherwise. Of equally near commands the first listed wins.
std::optional<std::string> NearestCommand(std::string_view word, const std::vector<std::string>& commands);

// "chmsearch: "serch" is not a command; did you mean "search"?", or with no
// command near, the list of commands.
std::string NotACommandMessage(std::string_view word, const std::vector<std::string>& commands);

}  // namespace cli
