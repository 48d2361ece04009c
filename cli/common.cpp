#include <filesystem>
#include <iostream>

#include "cli/chm_diagnosis.h"
#include "cli/commands.h"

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

}  // namespace cli
