#include "cli/json_text.h"

#include <cstdio>

namespace cli {
namespace {

std::string UnicodeEscape(unsigned int codePoint) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", codePoint);
  return escape;
}

// Outside strings JSON text is ASCII without DEL, so every DEL byte and every
// two-byte sequence C2 80 to C2 9F lies inside a string, where its escape means
// the same character.
std::string EscapeDeleteAndC1(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
    if (byte == 0x7F) {
      out += UnicodeEscape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += UnicodeEscape(next);
      ++i;
    } else {
      out += json[i];
    }
  }
  return out;
}

}  // namespace

std::string JsonText(const nlohmann::ordered_json& value) {
  return EscapeDeleteAndC1(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace cli
