// The served help set: the search engine and the reads of files inside the set's
// CHM files, shared by the HTTP server's worker threads.
//
// An engine is used by one thread at a time, so searches go through one engine
// under one mutex, and file reads through a second engine (used only for its
// access lock) under another, so that pages and images keep loading while a long
// search runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chm/checked_containers.h"
#include "chmsearch.h"
#include "viewer/contents_tree.h"
#include "viewer/help_set_files.h"

class CHMParser;

namespace cli::serve {

class HelpSetHost {
 public:
  HelpSetHost();
  ~HelpSetHost();
  HelpSetHost(const HelpSetHost&) = delete;
  HelpSetHost& operator=(const HelpSetHost&) = delete;

  // Builds the help set of `chmPath` (UTF-8 file-system path), loads the synonym
  // and stop-word list at `synonymsPath` for its language and reads its table of
  // contents. False when the file cannot be opened as a CHM file. Called once,
  // before the server starts.
  bool Open(const std::string& chmPath, const std::string& synonymsPath);

  const CHM_INFO& Info() const { return info; }
  const HelpSetFiles& Files() const { return files; }
  const std::vector<ContentsNode>& Contents() const { return contents.nodes; }
  // The files of the set whose contents the tree splices in through merge entries.
  const std::vector<std::size_t>& MergedContentsFiles() const { return contents.mergedFiles; }
  // Title of each file of the set, in set order.
  const std::vector<std::u16string>& FileTitles() const { return fileTitles; }

  // One search; flags the set's language does not support are dropped.
  std::vector<RESULTS_SET> Search(const std::u16string& query, uint32_t flags);

  // The bytes of the internal file `innerPath` (normalised) of file `fileIndex`;
  // empty when there is no such file or it cannot be read whole.
  std::optional<std::string> ReadFile(std::size_t fileIndex, const std::string& innerPath);

  // The viewer URL of a result's "mk:@MSITStore:" URL; empty when it names no file
  // of the set.
  std::string TopicUrlOf(const std::u16string& msitsUrl) const;

 private:
  void ReadFileTitles();

  std::unique_ptr<CHMParser> searchEngine;
  std::mutex searchMutex;
  std::unique_ptr<CHMParser> fileEngine;
  std::mutex fileMutex;
  // Kept for the server's lifetime: a page and its images open the same file many
  // times, and the container is checked again only when the file changes.
  CheckedContainers checkedContainers;

  CHM_INFO info;
  HelpSetFiles files;
  std::vector<std::u16string> fileTitles;
  ContentsTree contents;
};

}  // namespace cli::serve
