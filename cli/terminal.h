// Whether output goes to a person at a terminal, and so whether it gets colour
// and a progress line.
#pragma once

#include <optional>
#include <string_view>

namespace cli {

enum class ColorChoice { kAuto, kAlways, kNever };

// "auto", "always" or "never"; empty for any other name.
std::optional<ColorChoice> ColorChoiceNamed(std::string_view name);

bool IsTerminal(int fileDescriptor);

// `auto` colours only a terminal, and only while NO_COLOR is unset or empty
// (`noColor` is its value, null when unset); `always` and `never` decide alone.
bool ShouldColor(ColorChoice choice, bool outputIsTerminal, const char* noColor);

// ShouldColor for standard output and this process's environment.
bool ShouldColorStandardOutput(ColorChoice choice);

}  // namespace cli
