// The "mk:@MSITStore:" URLs the engine hands out: the compiled-help URL form, the
// CHM file's path, "::", then a path inside that file. A search's results and the
// help set's default topic carry them; the summaries, and hosts that show a
// result's page, take them apart again. The engine only builds and splits such
// strings: nothing here looks at a file.
#pragma once

#include <string>
#include <string_view>

namespace msits_url {

constexpr std::u16string_view kPrefix = u"mk:@MSITStore:";

// kPrefix + `chmPath` + "::" + `pathInFile`, the stored path as the file gives it
// (normally beginning with "/"), as the default topic's URL is made.
std::u16string Build(std::u16string_view chmPath, std::u16string_view pathInFile);
// kPrefix + `chmPath` + "::/" + `topicPath`, a topic path as the topic tables give
// it (without the leading "/"), as every result's URL is made.
std::u16string BuildForTopic(std::u16string_view chmPath, std::u16string_view topicPath);

// The CHM file path and the topic path of a result URL, both trimmed: the path is
// what stands before the first "::", with every kPrefix and every "%20" made one
// space; the topic path what follows "::" and the one character after it
// (normally "/"). False, with both outputs untouched, when the trimmed URL is empty
// or has no "::" after its first character.
bool Split(const std::u16string& url, std::u16string& chmPath, std::u16string& topicPath);

}  // namespace msits_url
