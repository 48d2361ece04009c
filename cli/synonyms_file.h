// Which synonym and stop-word list a search uses, and why a list named on the
// command line cannot be used.
#pragma once

#include <optional>
#include <string>

namespace cli {

// "Resources/synonyms.xml" beside the program when it exists (a build tree or an
// unpacked tool), else the list installed with the tool. The installed path is
// returned even when it does not exist either: loading it then fails quietly and
// the search runs without a list, as it would in any other host.
std::string DefaultSynonymsPath();

// Empty when `path` holds a list the search can use; otherwise the reason, such as
// "no such file" or "not a synonym list (...)".
std::optional<std::string> DiagnoseSynonymsFile(const std::string& path);

// The list a command uses: DefaultSynonymsPath() when none is `requested`, else the
// requested one as an absolute path. A requested list must be usable (a search
// quietly running without the list the user asked for would look like a list that
// does not work): false, with the reason printed, when it is not.
bool ChooseSynonymsFile(const std::string& requested, std::string& path);

}  // namespace cli
