// `chmsearch index`: builds ahead of time the indexes of our own that searches of
// the named help sets need, keeping them in the cache folder, and says for each file
// which index it is searched through and why.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct IndexOptions {
  std::vector<std::string> chmPaths;
  // Builds an own index of every file, whatever its built-in index is like.
  bool forceOwn = false;
};

// 0 when every file could be read, 2 otherwise.
int RunIndex(const IndexOptions& options);

}  // namespace cli
