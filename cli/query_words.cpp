/*
 * Prepares the typed arguments in two independent ways: joined by spaces into one query text with
 * phrases quoted again, and split into distinct lower-case words for highlighting.
 */
#include "cli/query_words.h"

#include <algorithm>

#include "platform/wide_string.h"

namespace cli {
namespace {

bool IsPhrase(const std::string& argument) {
  return argument.find_first_of(" \t") != std::string::npos && argument.find('"') == std::string::npos;
}

void AddWordsOf(std::string_view argument, std::vector<std::string>& words) {
  size_t position = 0;
  while (position < argument.size()) {
    while (position < argument.size() && !IsWordByte(argument[position])) ++position;
    const size_t begin = position;
    while (position < argument.size() && IsWordByte(argument[position])) ++position;
    // Separators at the end of the argument leave nothing after them; without this check an empty
    // word would be added.
    if (position == begin) continue;
    std::string word = platform::ToLower(argument.substr(begin, position - begin));
    // Compared after lower-casing and against the words of earlier arguments too, so "page-setup"
    // followed by "Page" gives page and setup.
    if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
  }
}

}  // namespace

std::string QueryFromArguments(const std::vector<std::string>& arguments) {
  std::string query;
  for (const std::string& argument : arguments) {
    if (!query.empty()) query += ' ';
    query += IsPhrase(argument) ? "\"" + argument + "\"" : argument;
  }
  return query;
}

bool IsWordByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x80 || (value >= '0' && value <= '9') || (value >= 'a' && value <= 'z') ||
         (value >= 'A' && value <= 'Z');
}

std::vector<std::string> QueryWords(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) AddWordsOf(argument, words);
  return words;
}

}  // namespace cli
