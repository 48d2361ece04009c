/*
 * Wraps text in its role's escape code and a reset that ends every attribute at once.
 */
#include "cli/sgr_style.h"

namespace cli {
namespace {

constexpr std::string_view kReset = "\x1b[0m";

std::string_view CodeOf(TextRole role) {
  switch (role) {
    case TextRole::kRank:
      return "\x1b[36m";
    case TextRole::kTopicTitle:
      return "\x1b[1m";
    case TextRole::kQueryWord:
      return "\x1b[1;31m";
  }
  return {};
}

}  // namespace

std::string Styled(std::string_view text, TextRole role, bool color) {
  // Empty text gets no codes, so it adds no invisible bytes.
  if (!color || text.empty()) return std::string(text);
  std::string styled(CodeOf(role));
  styled += text;
  styled += kReset;
  return styled;
}

}  // namespace cli
