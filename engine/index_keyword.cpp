// CHMParser::IndexKeyword: the one form in which a keyword is asked of a file's
// full-text index, shared by the search and by hosts that look a word up alone.
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "query/char_folder.h"

// The parser's words are lower-cased and trimmed already; doing it here as well
// gives a word that never went through the parser the same form.
std::u16string CHMParser::IndexKeyword(std::u16string_view word, const CCharFolder& folder) {
  return platform::Trim(folder.Fold(platform::Trim(platform::ToLower(word))));
}
