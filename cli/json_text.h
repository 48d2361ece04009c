// The tool's JSON output. The JSON writer escapes the C0 controls in strings
// ("\u001b") but passes DEL and the C1 controls through as they are, and a
// terminal that `chmsearch ... --json` is shown on may act on them; they are
// escaped as well.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace cli {

// `value` indented by two spaces; text that is not UTF-8 shows as U+FFFD, and no
// control character of any string is left unescaped.
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace cli
