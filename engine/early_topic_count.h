// The topic count of a file's table of contents, read on a thread of its own,
// through a second open of the same file, while the search's lookups go on.
//
// A search that finds anything weighs its hits by that count, and a large help
// file's table of contents takes as long to decompress and parse as the lookups
// themselves (828 KB, a fifth of a prefix search, in one such file). A small one is
// read on the searching thread when asked for, as a thread would cost more.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "chm/checked_containers.h"
#include "chmfile.h"
#include "platform/unique_fd.h"

class EarlyTopicCount {
 public:
  // Tables of contents shorter than this are read when asked for.
  static constexpr uint64_t kEarlyReadBytes = 256 * 1024;

  // `file` must stay open until Take; `verdicts` (may be null) are those its
  // open consulted, copied for the second open when Start makes it.
  // `earlyReadBytes`: the least size read on a thread.
  EarlyTopicCount(const CHMFile& file, std::u16string fallbackSitemapPath, const CheckedContainers* verdicts,
                  uint64_t earlyReadBytes = kEarlyReadBytes)
      : file_(file), fallback_(std::move(fallbackSitemapPath)), verdicts_(verdicts), earlyReadBytes_(earlyReadBytes) {}
  // Waits for the thread: nothing it reads outlives the search.
  ~EarlyTopicCount();
  EarlyTopicCount(const EarlyTopicCount&) = delete;
  EarlyTopicCount& operator=(const EarlyTopicCount&) = delete;

  // Starts the reading on a thread, for a large table of contents; once only. A
  // search calls it when it first finds something: one that finds nothing spares
  // the reading.
  void Start();
  // What file.GetTopicCount(fallbackSitemapPath) gives.
  int32_t Take();

  // Whether the count is being read on a thread of its own.
  bool ReadsEarly() const { return pending_.valid(); }

 private:
  const CHMFile& file_;
  std::u16string fallback_;
  const CheckedContainers* verdicts_;
  uint64_t earlyReadBytes_;
  bool started_ = false;
  // The count, or nothing when the thread could not open the file or failed.
  std::future<std::optional<int32_t>> pending_;
};
