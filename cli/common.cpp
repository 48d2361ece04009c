#include <filesystem>
#include <iostream>

#include "cli/chm_diagnosis.h"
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

bool OpenHelpSet(const std::string& path, CHMParser& engine) {
  if (CheckUsable(path) != kExitSuccess) return false;
  if (!engine.SetSearchSet(platform::Utf8ToUtf16(path))) {
    std::cerr << "chmsearch: " << path << ": cannot be opened as a CHM file\n";
    return false;
  }
  return true;
}

}  // namespace cli
