// The CHM files whose container already passed the check, each with the identity
// of the file as it was when checked (device, inode, size, modification and
// status-change time, read from the descriptor that was checked). A file opened
// again is not walked a second time unless it changed in between: rewriting a file
// in place changes its status-change time even when its modification time is put
// back.
//
// Its holder decides how long verdicts count: a search keeps one from its lookups
// through its summaries; an engine that keeps file facts keeps one from search to
// search; the viewer keeps one for as long as it serves a help set. Nothing is ever
// removed: a verdict of a file that has since changed no longer matches any open,
// so the list grows by one entry for each version of a file that was checked.
#pragma once

#include <utility>
#include <vector>

#include "chm/chm_container_check.h"
#include "platform/file_identity.h"

class CheckedContainers {
 public:
  // True when the file `identity` describes passed the check; `facts` then
  // receives what the check found.
  bool Contains(const platform::FileIdentity& identity, ChmContainerFacts& facts) const;
  void Add(const platform::FileIdentity& identity, const ChmContainerFacts& facts);

 private:
  std::vector<std::pair<platform::FileIdentity, ChmContainerFacts>> checked_;
};
