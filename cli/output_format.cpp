/*
 * Maps an exact, case-sensitive format name to its enum value, or to no value.
 */
#include "cli/output_format.h"

namespace cli {

std::optional<OutputFormat> OutputFormatNamed(std::string_view name) {
  if (name == "plain") return OutputFormat::kPlain;
  if (name == "json") return OutputFormat::kJson;
  if (name == "tsv") return OutputFormat::kTsv;
  return std::nullopt;
}

}  // namespace cli
