// The CHM files whose container already passed the check during one search, each
// with the identity and state of the file when it was checked. A file opened again
// in the same search (its lookups, then its summaries) is not walked a second time,
// unless it changed in between. Lives for one search only: nothing is kept from one
// search to the next.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "chm/chm_container_check.h"
#include "platform/file_identity.h"

class CheckedContainers {
 public:
  // True when `nativePath` passed the check and is still the same file; `facts`
  // then receives what the check found.
  bool Contains(const std::string& nativePath, ChmContainerFacts& facts) const;
  void Add(const std::string& nativePath, const ChmContainerFacts& facts);

 private:
  struct FileState {
    std::string path;
    platform::FileIdentity identity;
    bool operator==(const FileState&) const = default;
  };
  static bool StateOf(const std::string& nativePath, FileState& state);

  std::vector<std::pair<FileState, ChmContainerFacts>> checked;
};
