// The served help set: the search engines and the reads of files inside the set's
// CHM files, shared by the HTTP server's worker threads.
//
// An engine is used by one thread at a time, so the host keeps a pool of them, each
// with the same search set and synonym list: that many searches run side by side.
// File reads go through a pool of their own (their engines serve only for the
// access lock), so pages and images keep loading while long searches run.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "chm/checked_containers.h"
#include "engine/access_lock.h"
#include "platform/file_identity.h"
#include "chmsearch.h"
#include "viewer/contents_tree.h"
#include "viewer/engine_pool.h"
#include "viewer/file_condition.h"
#include "viewer/help_set_files.h"
#include "viewer/keyword_index.h"

class CHMParser;
class OwnIndexCache;
class OwnIndexShelf;

namespace viewer {

class HelpSetHost {
 public:
  // How many searches, and how many file reads, run at once by default: a few, so
  // that searches from several tabs or clients do not queue behind each other, and
  // not one per core, since each engine holds its own lists and caches.
  static std::size_t DefaultConcurrency();

  explicit HelpSetHost(std::size_t concurrency = DefaultConcurrency());
  ~HelpSetHost();
  HelpSetHost(const HelpSetHost&) = delete;
  HelpSetHost& operator=(const HelpSetHost&) = delete;

  // Builds the help set of `chmPath` (UTF-8 file-system path), loads the synonym
  // and stop-word list at `synonymsPath` for its language and reads its table of
  // contents. False when the file cannot be opened as a CHM file. Called once,
  // before the server starts.
  bool Open(const std::string& chmPath, const std::string& synonymsPath);

  const CHM_INFO& Info() const { return info_; }
  const HelpSetFiles& Files() const { return files_; }
  const std::vector<ContentsNode>& Contents() const { return contents_.nodes; }
  // Contents() as the JSON text the viewer sends, made once: the tree does not
  // change while the server runs, and a large one takes tens of milliseconds to
  // write out.
  const std::string& ContentsJsonText() const { return contentsJsonText_; }
  // The files of the set whose contents the tree splices in through merge entries.
  const std::vector<std::size_t>& MergedContentsFiles() const { return contents_.mergedFiles; }
  // The keyword index of every file of the set, merged and sorted.
  const std::vector<IndexKeyword>& KeywordIndex() const { return keywordIndex_; }
  // How each file of the set is now, in set order. Safe from any number of threads.
  std::vector<FileCondition> CheckFiles();
  // Title of each file of the set, in set order.
  const std::vector<std::u16string>& FileTitles() const { return fileTitles_; }
  // How many searches run side by side.
  std::size_t SearchConcurrency() const { return searchEngines_.Size(); }

  // One search; flags the set's language does not support are dropped. The best
  // `maxResults` hits (0: all) in descending rank order, each summarised, and in
  // `totalHits` the count of every hit. Safe from any number of threads.
  // `beingIndexed`, when given, receives the files the search passed over because
  // their index of our own is still being built, by their place in the set.
  std::vector<RESULTS_SET> Search(const std::u16string& query, uint32_t flags, std::size_t maxResults,
                                  std::size_t& totalHits, std::vector<std::size_t>* beingIndexed = nullptr);
  // Every hit, each summarised.
  std::vector<RESULTS_SET> Search(const std::u16string& query, uint32_t flags);
  // Whether indexes are still being built in the background.
  bool Indexing() const { return indexing_; }
  // Waits until the background indexing has ended: for tests.
  void WaitForIndexing();

  // The bytes of the internal file `innerPath` (normalised) of file `fileIndex`;
  // empty when there is no such file or it cannot be read whole. Safe from any
  // number of threads.
  std::optional<std::string> ReadFile(std::size_t fileIndex, const std::string& innerPath);

  // The viewer URL of a result's "mk:@MSITStore:" URL; empty when it names no file
  // of the set.
  std::string TopicUrlOf(const std::u16string& msitsUrl) const;

 private:
  // Reads files for the viewer: the reads are bracketed by the access lock; the
  // container checks are kept for the server's lifetime, since a page and
  // its images open the same file many times, and a file is checked again only
  // when it changes.
  struct FileReader {
    AccessLock lock;
    CheckedContainers checkedContainers;
    // By set order, the identity each file had when last found readable: every
    // search answer says how the files are, and an unchanged file is not opened
    // again for that.
    std::vector<std::optional<platform::FileIdentity>> readableAs;
  };

  bool OpenSearchEngines(const std::u16string& chmPath, const std::u16string& synonymsPath);
  void ReadFileTitles(CheckedContainers& checkedContainers);
  // How file `fileIndex` is now; the caller holds `reader`'s access lock.
  FileCondition CheckFile(std::size_t fileIndex, FileReader& reader);

  // Builds, on a thread of its own, the indexes of our own that the set's files need,
  // so that searches meanwhile answer at once for the files that are ready.
  void StartIndexing();

  EnginePool<CHMParser> searchEngines_;
  std::shared_ptr<OwnIndexShelf> ownIndexes_;
  std::shared_ptr<OwnIndexCache> indexCache_;
  std::unique_ptr<CHMParser> indexer_;
  std::thread indexThread_;
  std::atomic<bool> stopIndexing_{false};
  std::atomic<bool> indexing_{false};

  EnginePool<FileReader> fileReaders_;

  CHM_INFO info_;
  HelpSetFiles files_;
  std::vector<std::u16string> fileTitles_;
  ContentsTree contents_;
  std::string contentsJsonText_;
  std::vector<IndexKeyword> keywordIndex_;
};

}  // namespace viewer
