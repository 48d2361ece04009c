#include <filesystem>
#include <iostream>

#include "chm/chm_diagnosis.h"
#include "cli/commands.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"

namespace cli {

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

int CheckUsable(const std::string& path) {
  if (const auto reason = DiagnoseChmFile(path)) {
    std::cerr << "chmsearch: " << path << ": " << *reason << "\n";
    return kExitUnusable;
  }
  return kExitSuccess;
}

void ReportUnopenable(const std::string& path) {
  const std::string reason = DiagnoseChmFile(path).value_or("cannot be opened as a CHM file");
  std::cerr << "chmsearch: " << path << ": " << reason << "\n";
}

// The file is examined for a reason only when opening it fails, so that a usable
// file is not walked and opened once more before the engine opens it.
bool OpenHelpSet(const std::string& path, CHMParser& engine) {
  if (engine.SetSearchSet(platform::Utf8ToUtf16(path))) return true;
  ReportUnopenable(path);
  return false;
}

}  // namespace cli
