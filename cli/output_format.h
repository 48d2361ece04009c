// The forms a command's output can take: a listing for people, or JSON and
// tab-separated lines for scripts.
#pragma once

#include <optional>
#include <string_view>

namespace cli {

enum class OutputFormat { kPlain, kJson, kTsv };

// "plain", "json" or "tsv"; empty for any other name.
std::optional<OutputFormat> OutputFormatNamed(std::string_view name);

}  // namespace cli
