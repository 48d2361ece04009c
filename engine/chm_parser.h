// CHMParser: the engine behind the exported facade.
//
// Owns what lasts from one call to the next: the search set (the CHM files of one
// help set), the information about it handed to the host, the synonym and stop-word
// lists of its language and the cross-process access lock. A search creates its
// working objects and destroys them before it returns. One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chm/checked_containers.h"
#include "chm/kept_topic_tables.h"
#include "engine/access_lock.h"
#include "engine/index_choice.h"
#include "platform/file_identity.h"
#include "chmsearch.h"

class CCharFolder;
class CHMFile;
class CProcessSink;
class FileFactsCache;
class CSQKeywordInfoArr;
class CSynStopHandler;
class CSRTopicInfo;
class CSRTopicInfoArr;
class OwnIndex;
class OwnIndexCache;
class OwnIndexShelf;

class CHMParser {
 public:
  // One CHM file of the search set.
  struct SEARCHSETINFO {
    std::u16string chmPath;       // file-system path of the CHM file
    std::u16string contentsPath;  // sitemap inside it named by the merge entry; empty for the root
    // What discovery found when it read the file, for tools that explain a help set
    // without opening every file again. A search opens each file anew all the same.
    bool opened = false;
    bool hasFullTextIndex = false;  // meaningful only when it opened
  };

  // Why discovery passed over a merge entry; for tools that explain a help set.
  struct MergeNote {
    enum class Kind { kMissingFile, kNotChmFile, kAlreadyInSet, kCycle };
    Kind kind;
    std::u16string mergingFile;  // the CHM file whose table of contents names it
    std::u16string mergedPath;   // the path the entry resolves to
  };

  // Told during a search how far it has come, for tools that show progress: once
  // before the first file (0 of n files), after each file of the search set, and
  // with `summarizing` true before the summaries are cut.
  struct SearchProgress {
    size_t filesSearched = 0;
    size_t fileCount = 0;
    bool summarizing = false;
  };
  using ProgressObserver = std::function<void(const SearchProgress&)>;

  CHMParser();
  // An engine throttled by `sink` instead of the per-user lock; lets tests and tools
  // run engines on a lock of their own. The sink must not be null.
  explicit CHMParser(std::unique_ptr<CProcessSink> sink);
  ~CHMParser();
  CHMParser(const CHMParser&) = delete;
  CHMParser& operator=(const CHMParser&) = delete;

  // Operations the facade calls.
  bool SetSearchSet(const std::u16string& path);
  CHM_INFO GetChmInfo();
  void LoadSynonyms(uint32_t lcid, const std::u16string& synonymsPath);
  // Forgets the loaded list, so that the next LoadSynonyms reads its file whatever
  // the language: for hosts that name another list.
  void DropSynonyms();
  void GetChmTitle(CHMTitleInformation& info);
  // GetChmTitle that also says whether the file could be read (false: `info.title`
  // untouched), for interfaces that report failures.
  bool ReadChmTitle(CHMTitleInformation& info);
  bool Search(SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& results);
  // The best `maxResults` hits (0: all) in descending rank order, each with its
  // summary, replacing the contents of `results`; `totalHits` counts every hit of
  // the search. Hosts that show one page of hits pay for that page's summaries only.
  // True when any hit was found.
  bool SearchTop(SEARCH_ATTRIBUTES attributes, size_t maxResults, std::vector<RESULTS_SET>& results,
                 size_t& totalHits);

  const std::vector<SEARCHSETINFO>& GetSearchSet() const { return searchSet; }
  const std::vector<MergeNote>& GetMergeNotes() const { return mergeNotes; }

  // A file that ends before its own structures do, as a download that stopped does:
  // it is read as far as it is whole, and whatever it lost is missing from answers.
  struct CutShortFile {
    std::u16string chmPath;
    uint64_t presentBytes = 0;
    uint64_t expectedBytes = 0;
  };
  // The files of the help set found cut short while it was chosen, and any file
  // whose title was read since; for tools that warn of incomplete results.
  const std::vector<CutShortFile>& GetCutShortFiles() const { return cutShortFiles; }
  const CSynStopHandler* GetSynStopHandler() const { return synStopHandler.get(); }

  static uint32_t GetSupportedFlags(uint32_t lcid);
  // The extension test of a CHM path: the file name's last "." on is ".chm", in any
  // letter case.
  static bool HasChmExtension(std::u16string_view path);
  static bool SplitResultUrl(const std::u16string& url, std::u16string& chmPath,
                             std::u16string& topicPath);
  // A keyword in the form a search looks it up in each file's index: lower-cased
  // (A-Z) and trimmed as the query parser leaves its words, folded for `folder`'s
  // language and trimmed again. For hosts that look one word up themselves.
  static std::u16string IndexKeyword(std::u16string_view word, const CCharFolder& folder);

  // For hosts that search the same help set many times: with `keep`, the container
  // check's verdict and the topic count of each file's table of contents are kept
  // from one search to the next, for as long as the file stays unchanged; what
  // searches read of each file's topic tables is kept in the process's
  // TopicTableStore, and the body text of the pages they summarised in its
  // BodyTextStore, both shared with every other engine that keeps file facts. Off by
  // default; turning it off forgets this engine's facts, and its searches then
  // neither use nor add to the stores.
  void KeepFileFacts(bool keep);
  bool KeepsFileFacts() const { return fileFacts != nullptr; }

  // Null (the default) reports nothing.
  void SetProgressObserver(ProgressObserver observer) { progressObserver = std::move(observer); }

  // Which full-text index each file is searched through: by default (kAuto) its
  // built-in one when that describes its pages, else one of our own, built from
  // its pages on the first search that needs it and kept by this engine for as
  // long as the file stays unchanged.
  void SetIndexMode(IndexMode mode) { indexMode = mode; }
  IndexMode GetIndexMode() const { return indexMode; }
  // The index the open `file` is searched through, and why; judged once for each
  // version of the file, so an engine that searches it again does not read its
  // pages for that again.
  IndexChoice ChooseIndexOf(const CHMFile& file);
  // The same for the file at `chmPath`, opened under the access lock; nothing when
  // it cannot be opened.
  std::optional<IndexChoice> ChooseIndexOf(const std::u16string& chmPath);
  // Told while an own index is built: the file, the topics done and the topics in all.
  using IndexProgressObserver = std::function<void(const std::u16string& chmPath, uint32_t done, uint32_t total)>;
  void SetIndexProgressObserver(IndexProgressObserver observer) { indexProgressObserver = std::move(observer); }
  // Where own indexes are kept between runs; null (the default) keeps them for this
  // engine's lifetime only.
  void SetOwnIndexCache(std::shared_ptr<OwnIndexCache> cache) { ownIndexCache = std::move(cache); }
  // Where own indexes are kept in memory: this engine's own shelf by default; hosts
  // that run several engines give them one to share.
  void SetOwnIndexShelf(std::shared_ptr<OwnIndexShelf> shelf);
  // With false, a search builds no own index: a file whose index is neither on the
  // shelf nor in the cache is passed over and named in FilesBeingIndexed(), for
  // hosts that build indexes ahead on a thread of their own (PrepareOwnIndexes).
  void BuildOwnIndexesOnDemand(bool build) { buildsOwnIndexes = build; }
  // The files the last search passed over for want of their own index.
  const std::vector<std::u16string>& FilesBeingIndexed() const { return filesBeingIndexed; }
  // Builds, or finds in the cache, the own index of every file of `chmPaths` (a
  // search set another engine found) that needs one; `stop` is asked between files.
  void PrepareOwnIndexes(const std::vector<std::u16string>& chmPaths, const std::function<bool()>& stop = {});

  // One bracket of this engine's access lock; nested brackets share the unit of the
  // outermost. AccessLock::Guard pairs them on every path out.
  void LockChmAccess() { accessLock.Lock(); }
  void UnlockChmAccess() { accessLock.Unlock(); }

 private:
  bool ValidateChmFile(const std::u16string& path);
  void DiscoverMergedFiles(const std::u16string& path, const std::u16string& contentsPath);
  std::u16string ReadMergedFiles(const std::u16string& path, const std::u16string& contentsPath,
                                 std::vector<std::u16string>& names,
                                 std::vector<std::u16string>& subContents);
  bool IsInSearchSet(const std::u16string& path) const;
  // Records on the element of `path` whether discovery could open it (`file` is
  // null when not) and whether it holds a full-text index.
  void NoteWhatOpened(const std::u16string& path, const CHMFile* file);
  // Adds the open `file` to cutShortFiles when the container check found it cut short.
  void NoteWhetherCutShort(const CHMFile& file);
  std::u16string RootPathFromContents(const std::u16string& namedPath,
                                      const std::u16string& contents) const;
  // Steps of Search and SearchTop: the hits of every file merged into `results`,
  // which then keeps its best `keepBest` (0: all), each summarised. Returns the
  // number of hits before any were dropped.
  size_t RunSearch(const SEARCH_ATTRIBUTES& attributes, std::vector<RESULTS_SET>& results, size_t keepBest);
  void SearchChm(SEARCHSETINFO element, std::vector<RESULTS_SET>& results,
                 const CSQKeywordInfoArr& keywords, uint32_t flags);
  std::vector<const CSRTopicInfo*> HitsToHandOver(const CSRTopicInfoArr& topics);
  void SummarizeResults(std::vector<RESULTS_SET>& results, const CSQKeywordInfoArr& keywords);
  // The summaries of `resultIndices`, results of the file at `chmPath`, cut from
  // their pages read in one open of the file; with `version` (file facts kept) the
  // body texts read are kept for that version of the file.
  void SummarizeFromPages(const std::u16string& chmPath, const std::optional<platform::FileIdentity>& version,
                          const std::vector<size_t>& resultIndices, const std::vector<std::u16string>& topicPaths,
                          std::vector<RESULTS_SET>& results);
  // The container verdicts CHMFile::Open consults: the kept ones, or those of the
  // running search.
  CheckedContainers* ContainerVerdicts();
  // The topic count of `element`'s table of contents in the open `file`; a kept
  // one while the file is unchanged.
  int32_t ReadTopicCount(const CHMFile& file, const SEARCHSETINFO& element,
                         const std::optional<platform::FileIdentity>& openedAs);
  // The identity of the file at `chmPath`, when facts are kept.
  std::optional<platform::FileIdentity> IdentityBeforeOpen(const std::u16string& chmPath) const;
  // The container verdicts kept with the file facts; null when none are kept, so
  // that reading the search set then checks every file it opens.
  CheckedContainers* KeptContainerVerdicts();
  // The merge values of `contentsPath` in the open `file` (at `path`), and, when file
  // facts are kept, the topic count read with them.
  void ReadMergeValues(const CHMFile& file, const std::u16string& path, const std::u16string& contentsPath,
                       std::vector<std::u16string>& values);
  // What searches kept of the topic tables of the open `file` of `element`, for
  // its IndexSearch to read through and add to; none (and nothing read is kept)
  // unless facts are kept and `file` is the very file `openedAs` names.
  std::optional<KeptTopicTables> FindKeptTopicTables(const CHMFile& file, const SEARCHSETINFO& element,
                                                     const std::optional<platform::FileIdentity>& openedAs) const;
  // Hands what the search added to `tables` to the process's store, once the
  // reading is done, while the file is still the version `openedAs` names.
  void KeepTopicTables(const CHMFile& file, const SEARCHSETINFO& element,
                       const std::optional<platform::FileIdentity>& openedAs,
                       std::optional<KeptTopicTables>& tables) const;
  void ReportProgress(size_t filesSearched, bool summarizing) const;
  // The own index of the open `file`, kept or built now; null when none can be built.
  std::shared_ptr<const OwnIndex> OwnIndexOf(const CHMFile& file);
  // Looks every keyword up in the open `file`'s own index into `topics`.
  bool SearchOwnIndex(const CHMFile& file, const CSQKeywordInfoArr& keywords, CSRTopicInfoArr& topics,
                      KeptTopicTables* keptTables, const std::function<void()>& onFirstTopic);

  std::unique_ptr<CSynStopHandler> synStopHandler;
  std::unique_ptr<CCharFolder> charFolder;
  std::u16string mainChmPath;
  uint32_t searchFlags = 0;
  CHM_INFO chmInfo;
  std::vector<SEARCHSETINFO> searchSet;
  std::vector<std::u16string> summaryKeywords;
  std::vector<MergeNote> mergeNotes;
  std::vector<CutShortFile> cutShortFiles;
  ProgressObserver progressObserver;
  IndexMode indexMode = IndexMode::kAuto;
  IndexProgressObserver indexProgressObserver;
  std::shared_ptr<OwnIndexCache> ownIndexCache;
  std::shared_ptr<OwnIndexShelf> ownIndexShelf;
  // The last verdict on each file, with the version and the mode it was made for.
  struct KeptChoice {
    std::u16string chmPath;
    platform::FileIdentity identity;
    IndexMode mode;
    IndexChoice choice;
  };
  std::vector<KeptChoice> indexChoices;
  bool buildsOwnIndexes = true;
  std::vector<std::u16string> filesBeingIndexed;
  // Files whose container passed the check during the running search; emptied when
  // the search ends.
  CheckedContainers checkedContainers;
  // Per-file facts kept between searches; null unless a host asked for them.
  std::unique_ptr<FileFactsCache> fileFacts;
  // Whether the result vector of the running search is in descending rank order.
  bool resultsSorted = true;
  // The running search keeps only its best `keepBestPerFile` hits (0: all); each
  // file then hands over no more than that many, and `hitsLeftOut` counts the
  // hits it kept back.
  size_t keepBestPerFile = 0;
  size_t hitsLeftOut = 0;
  // Last: made after every other member, as the only one whose making touches
  // anything outside the process, and destroyed first.
  AccessLock accessLock;
};
