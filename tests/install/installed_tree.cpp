/*
 * Runs `cmake --install` while the shared tree is constructed and keeps the program's result, so
 * each test can check it and print the log.
 */
#include "install/installed_tree.h"

namespace install_test {

const InstalledTree& InstalledTree::Get() {
  static const InstalledTree tree;
  return tree;
}

// root_ is declared before prefix_, so its path is ready here.
InstalledTree::InstalledTree() : prefix_(root_.path() / "prefix") {
  install_ = testing_support::RunProgram(CHMSEARCH_CMAKE_COMMAND,
                                         {"--install", CHMSEARCH_BUILD_DIR, "--prefix", prefix_.string()}, 60);
}

std::filesystem::path InstalledTree::Scratch(const std::string& name) const {
  std::filesystem::path folder = root_.path() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace install_test
