// A fresh directory under the system temporary folder, removed with everything in
// it when the object goes out of scope.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// Writes `content` to `path`, replacing what was there; throws when it cannot.
void WriteFile(const std::filesystem::path& path, const std::string& content);
// The whole of the file at `path`, as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to `relative` (creating folders) and returns the full path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
