// CHMFile: the library's one way into a CHM file's internal files.
//
// Owns one chmlib handle and, from a successful Open until Close, the metadata read
// when the file was opened (title, default topic, contents file, language). The
// higher-level reads of a CHM file (merged files and topic count from its table of
// contents, the full-text index lookup) are operations of this class as well.
//
// A wrapper belongs to one operation on one thread: construct, open, use, close,
// all under the cross-process access lock. It has no locking of its own.
#pragma once

#include <chm_lib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chm/chm_container_check.h"
#include "platform/file_identity.h"
#include "platform/unique_fd.h"

class CSRTopicInfoArr;
class CheckedContainers;

// The internal file that holds a CHM file's full-text index.
inline constexpr std::string_view kFullTextIndexPath = "/$FIftiMain";

class CompressedSectionReader;

// One open CHM file. Not for use by two threads at once.
class CHMFile {
 public:
  CHMFile();
  ~CHMFile();
  CHMFile(const CHMFile&) = delete;
  CHMFile& operator=(const CHMFile&) = delete;

  // Opens a CHM file by file-system path; closes any file open before. A file is
  // opened only when its container passes the check that keeps chmlib safe, and
  // chmlib reads the very file that was checked; with `checked`, a file that passed
  // earlier and has not changed since is not checked again. Needs /proc: where it
  // is not mounted, no file opens.
  bool Open(const std::u16string& path, CheckedContainers* checked = nullptr);
  // Opens the very file `other` has open, through its descriptor, for a second
  // reader of it: another thread, as neither chmlib nor the decoder serves two at
  // once. The container is not checked again, as long as the file is still the
  // version `other` checked; false otherwise.
  // `framesKept`: the decoded frames this open keeps (CompressedSectionReader), fewer
  // for a reader that goes through pages in storage order.
  bool OpenSameFile(const CHMFile& other, size_t framesKept = kDefaultFramesKept);
  static constexpr size_t kDefaultFramesKept = 128;
  // Enough for a thread that reads one stretch of pages or pieces in storage order:
  // the frames it shares with its neighbours stay.
  static constexpr size_t kFramesKeptByAThread = 8;
  void Close();
  bool IsOpen() const { return _chmFile != nullptr; }
  // The descriptor of the open file (-1 when none is open): the very file that was
  // checked and that chmlib reads, whatever its path names by now. It stays this
  // object's: read it with pread or through a duplicate, never close it.
  int GetDescriptor() const { return descriptor.get(); }
  // What the container check found of the open file: whether it was cut short, and
  // how far its compressed section can be read.
  const ChmContainerFacts& GetContainerFacts() const { return containerFacts; }
  // The version of the file that was checked and is read.
  const platform::FileIdentity& GetIdentity() const { return checkedIdentity; }

  // Internal file by wide path (beginning with "/"). The path is tried in the file's
  // code page and, when that differs, as UTF-8.
  bool ResolveObject(const std::u16string& path, chmUnitInfo& unit) const;
  // Internal file by its stored 8-bit name.
  bool ResolveObject(const std::string& path, chmUnitInfo& unit) const;
  // Copies up to `count` bytes from `start`; never past the end of the internal
  // file. Returns the number of bytes copied, 0 on any failure.
  uint64_t RetrieveObject(const chmUnitInfo& unit, void* buffer, uint64_t start,
                          uint64_t count) const;
  // Calls `callback` (chmlib's enumerator) for every internal file.
  void EnumerateObjects(CHM_ENUMERATOR callback, void* context) const;
  // Up to `count` bytes from `start` as a string (shorter at the end of the file, or
  // where the file is damaged), and never more than kMaxBytesReadAtOnce.
  std::string RetrieveBytes(const chmUnitInfo& unit, uint64_t start, uint64_t count) const;
  // The most one RetrieveBytes gives. The largest internal files of real help files
  // (a contents sitemap of tens of thousands of topics, the string tables of a large
  // reference, a page holding a whole manual) are a few megabytes; an LZX section
  // may decode to thousands of times its stored size, so a small hostile file could
  // otherwise claim an object of gigabytes that really decodes. Readers that need
  // more read in pieces.
  static constexpr uint64_t kMaxBytesReadAtOnce = uint64_t{64} << 20;

  std::u16string GetTitle() const { return title; }
  std::u16string GetDefaultTopic() const { return defaultTopic; }
  std::u16string GetContentsFile() const { return contentsFile; }
  // The keyword index (".hhk") the window definitions or system records name, as
  // "/" + name; empty when neither does.
  std::u16string GetIndexFile() const { return indexFile; }
  uint32_t GetLcid() const { return lcid; }
  std::u16string GetChmPath() const { return chmPath; }

  // 8-bit text of this file (a page, a sitemap's text, a keyword) as a wide string:
  // as UTF-8 when it is well-formed UTF-8 beyond ASCII, else in the file's code page.
  // A page decides by its own bytes so: pages saved as UTF-8 stand in files whose
  // strings are in the code page.
  std::u16string DecodeText(std::string_view bytes) const;
  // A string of the topic tables (a title of "/#STRINGS", a path of "/#URLSTR"):
  // in the file's code page when most strings of the string table beyond ASCII are
  // not well-formed UTF-8 (a short string in a double-byte code page may happen to
  // be well-formed UTF-8; the table's other strings tell that it is not), else as
  // DecodeText. A table mostly in UTF-8 may hold a few strings in the code page:
  // some compilers write the file's title so beside page titles taken from UTF-8
  // pages.
  std::u16string DecodeTableText(std::string_view bytes) const;
  // Whether the string table was found to be in the file's code page, not UTF-8.
  // Learnt on the first need, not at open: most files' strings are all ASCII.
  bool StringsInCodePage() const { return StringsEncoding() == StringEncoding::kCodePage; }

  // Table of contents (sitemap) reads.
  bool GetMergedFiles(std::vector<std::u16string>& fileNames,
                      std::vector<std::u16string>& sitemapPaths,
                      const std::u16string& sitemapPath) const;
  int32_t GetTopicCount(const std::u16string& fallbackSitemapPath) const;
  // The sitemap GetTopicCount reads: the one the contents file names, else
  // `fallbackSitemapPath`. False when the file names no contents file or neither
  // sitemap is there.
  bool FindCountedSitemap(const std::u16string& fallbackSitemapPath, chmUnitInfo& unit) const;
  // The "Merge" values of the sitemap `sitemapPath` (empty: the contents file), as
  // written, decoded with the file's code page; ResolveMergeValue says where each
  // leads. False when the sitemap cannot be found.
  bool GetMergeValues(std::vector<std::u16string>& values, const std::u16string& sitemapPath) const;
  // GetMergeValues, and from the same reading of the sitemap the topic count that
  // GetTopicCount would give, when the sitemap read is the one GetTopicCount reads
  // (the contents file); `topicCount` stays empty otherwise. A merge walk followed by
  // a search reads a large table of contents once instead of twice.
  bool GetMergeValuesAndTopicCount(std::vector<std::u16string>& values, const std::u16string& sitemapPath,
                                   std::optional<int32_t>& topicCount) const;
  // The sitemap path the contents file names: without a «name.chm::» prefix.
  std::u16string SitemapPathFromContentsFile() const;
  // The one internal file at the top of the file whose name ends in `extension`
  // (".hhc", ".hhk"), as "/" + name; empty when there is none or more than one.
  // Help viewers fall back to it when the metadata name no sitemap of that kind.
  std::u16string OnlyTopLevelFileWith(std::string_view extension) const;

  // Full-text index lookup of one keyword (already folded and trimmed): adds every
  // topic holding a matching word to `topicSet`, with the occurrences of keyword
  // record `keywordIndex` of the query's `keywordCount`. `searchFlags` selects
  // prefix, titles-only and stemming lookups (SEARCH_* bits). False when the file
  // has no usable full-text index, the keyword is empty or the record index is
  // outside the count; the set is then unchanged.
  bool SearchIndex(const std::u16string& keyword, CSRTopicInfoArr& topicSet, int32_t keywordIndex,
                   int32_t keywordCount, uint32_t searchFlags) const;

 private:
  // What the metadata readers collect before the language is known; decoded into the
  // wide members once all records have been read.
  struct RawMetadata {
    std::string title;
    std::string defaultTopic = "/";
    std::string contentsFile;
    std::string indexFile;
  };

  // What every open ends with: chmlib opens `fd` (the version `identity`, checked,
  // which `facts` describe).
  bool Adopt(platform::UniqueFd fd, const platform::FileIdentity& identity, const ChmContainerFacts& facts,
             const std::u16string& path);
  bool ReadMetadata();
  // Our own reader of the compressed section, set up on the first compressed read;
  // null when the stream is not one it takes, or once it has refused a frame.
  CompressedSectionReader* SectionReader() const;
  std::string ResetTableBytes(const chmUnitInfo& resetTable) const;
  // GetMergeValues, and with `topicCount` GetMergeValuesAndTopicCount.
  bool ReadMergeSitemap(std::vector<std::u16string>& values, const std::u16string& sitemapPath,
                        std::optional<int32_t>* topicCount) const;
  bool ReadWindowsInfo(RawMetadata& raw) const;
  enum class StringEncoding { kUnknown, kUtf8, kCodePage };
  // How the string table's strings are encoded, from its first strings; learnt on
  // the first call.
  StringEncoding StringsEncoding() const;
  bool ReadSystemInfo(RawMetadata& raw);

  chmFile* _chmFile = nullptr;
  // Kept open with the chmlib handle, so that readers beside chmlib can read the
  // same file.
  platform::UniqueFd descriptor;
  std::u16string chmPath;
  std::u16string defaultTopic = u"/";
  std::u16string contentsFile;
  std::u16string indexFile;
  std::u16string title;
  uint32_t lcid = 1033;
  // kUtf8: most of the string table's strings beyond ASCII are well-formed UTF-8.
  mutable std::optional<StringEncoding> stringEncoding;
  // The version whose container was checked.
  platform::FileIdentity checkedIdentity;
  ChmContainerFacts containerFacts;
  size_t framesKept = kDefaultFramesKept;
  mutable std::unique_ptr<CompressedSectionReader> sectionReader;
  mutable bool sectionReaderTried = false;
};
