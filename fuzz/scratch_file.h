// A file in a private scratch folder that a fuzz target rewrites for every input,
// for code under test that reads files by path (CHM containers, the synonym list).
// The folder lives as long as the process: one per target process, so parallel
// fuzzing jobs never share it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace fuzzing {

inline const testing_support::TempDir& ScratchFolder() {
  static const testing_support::TempDir folder;
  return folder;
}

// Replaces the file `name` in the scratch folder by `bytes`; returns its path.
inline std::filesystem::path WriteScratchFile(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = ScratchFolder().path() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace fuzzing
