// The build tree installed into a temporary prefix with `cmake --install`, once per
// test process, and removed when the process ends.
#pragma once

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace install_test {

class InstalledTree {
 public:
  // Installs on first use; every later call returns the same tree.
  static const InstalledTree& Get();

  // Whether `cmake --install` succeeded; its output otherwise tells why.
  bool installed() const { return install_.exitStatus == 0; }
  std::string installLog() const { return install_.out + install_.err; }

  const std::filesystem::path& prefix() const { return prefix_; }
  std::filesystem::path binDir() const { return prefix_ / CHMSEARCH_INSTALL_BINDIR; }
  std::filesystem::path libDir() const { return prefix_ / CHMSEARCH_INSTALL_LIBDIR; }
  std::filesystem::path includeDir() const { return prefix_ / CHMSEARCH_INSTALL_INCLUDEDIR; }
  std::filesystem::path dataDir() const { return prefix_ / CHMSEARCH_INSTALL_DATADIR; }
  std::filesystem::path manDir() const { return prefix_ / CHMSEARCH_INSTALL_MANDIR; }
  std::filesystem::path cmakePackageDir() const { return libDir() / "cmake" / "chmsearch"; }
  std::filesystem::path pkgConfigDir() const { return libDir() / "pkgconfig"; }

  // A scratch folder beside the prefix, for host builds.
  std::filesystem::path Scratch(const std::string& name) const;

 private:
  InstalledTree();

  testing_support::TempDir root_;
  std::filesystem::path prefix_;
  testing_support::ProgramResult install_;
};

}  // namespace install_test
