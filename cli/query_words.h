// The query as the user typed it on the command line: the query text handed to
// the search, and the plain words of it that the listing highlights.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The shell has already taken away the quotes of «"page setup"»: an argument
// holding a space was one quoted phrase on the command line, so it becomes one
// again. Arguments with their own double quotes pass unchanged.
std::string QueryFromArguments(const std::vector<std::string>& arguments);

// Letters and digits (ASCII) and every byte of a multi-byte UTF-8 sequence make
// up words; everything else separates them. Treating non-ASCII bytes as letters
// keeps a UTF-8 sequence whole inside its word.
bool IsWordByte(char byte);

// The words of the query, phrases split into their words, quotes and punctuation
// dropped, lower-cased (A-Z), each once, in the order typed.
std::vector<std::string> QueryWords(const std::vector<std::string>& arguments);

}  // namespace cli
