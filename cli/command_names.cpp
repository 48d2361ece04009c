/*
 * Measures a mistyped word against each known command and words the reply, with a suggestion when
 * one is close and the full list otherwise. The functions build on one another and keep no state
 * between calls.
 */
#include "cli/command_names.h"

#include <algorithm>

namespace cli {
namespace {

constexpr size_t kMaxSuggestedEdits = 2;

}  // namespace

// The optimal string alignment distance, over three rows of the usual table.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> twoBack(b.size() + 1);
  std::vector<size_t> previous(b.size() + 1);
  std::vector<size_t> current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      // For "lookpu" and "lookup" at i = 6, j = 6 the last two letters match crosswise: twoBack[4]
      // + 1 gives 1, where the other moves give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], twoBack[j - 2] + 1);
      }
    }
    // After both swaps `previous` is the row just finished and `current` the oldest, free to be
    // overwritten.
    twoBack.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::optional<std::string> NearestCommand(std::string_view word, const std::vector<std::string>& commands) {
  std::optional<std::string> nearest;
  size_t nearestDistance = kMaxSuggestedEdits + 1;
  for (const std::string& command : commands) {
    const size_t distance = EditDistance(word, command);
    // The second test stops short words from matching by being mostly rewritten: "in" is 2 edits
    // from "info", not fewer than its 2 letters, so nothing is suggested.
    if (distance < nearestDistance && distance < word.size()) {
      nearest = command;
      nearestDistance = distance;
    }
  }
  return nearest;
}

std::string NotACommandMessage(std::string_view word, const std::vector<std::string>& commands) {
  std::string message = "chmsearch: \"" + std::string(word) + "\" is not a command";
  if (const auto nearest = NearestCommand(word, commands)) return message + "; did you mean \"" + *nearest + "\"?";
  message += "; the commands are";
  for (size_t i = 0; i < commands.size(); ++i) message += (i == 0 ? " " : ", ") + commands[i];
  return message;
}

}  // namespace cli
