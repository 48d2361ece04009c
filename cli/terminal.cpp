/*
 * Turns an option's name into a colour choice and settles that choice against the terminal and the
 * environment. ShouldColor takes both facts as arguments and reads nothing itself;
 * ShouldColorStandardOutput gathers them.
 */
#include "cli/terminal.h"

#include <unistd.h>

#include <cstdlib>

namespace cli {

std::optional<ColorChoice> ColorChoiceNamed(std::string_view name) {
  if (name == "auto") return ColorChoice::kAuto;
  if (name == "always") return ColorChoice::kAlways;
  if (name == "never") return ColorChoice::kNever;
  return std::nullopt;
}

bool IsTerminal(int fileDescriptor) { return isatty(fileDescriptor) == 1; }

bool ShouldColor(ColorChoice choice, bool outputIsTerminal, const char* noColor) {
  switch (choice) {
    case ColorChoice::kAlways:
      return true;
    case ColorChoice::kNever:
      return false;
    case ColorChoice::kAuto:
      break;
  }
  // The value's content does not matter: NO_COLOR=0 refuses colour too.
  const bool colorRefused = noColor != nullptr && noColor[0] != '\0';
  return outputIsTerminal && !colorRefused;
}

bool ShouldColorStandardOutput(ColorChoice choice) {
  return ShouldColor(choice, IsTerminal(STDOUT_FILENO), std::getenv("NO_COLOR"));
}

}  // namespace cli
