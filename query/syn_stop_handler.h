// The synonym and stop-word lists of one language, read from the list file
// "synonyms.xml".
//
// The file only looks like XML: a few fixed tags are found by plain substring
// search, without attributes, entities, comments or CDATA. Words are normalised
// the way queries are (lower-cased, punctuation to spaces, CJK characters spaced)
// with the language the file names, so that they compare equal to query terms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CSynStopHandler {
 public:
  struct SYN_INFO {
    std::u16string word;
    int32_t groupIndex = -1;
    // Next entry of the same group in `synonyms`; the entries of a group form a
    // ring once the groups are linked.
    int32_t nextInGroup = -1;
  };

  // Why the last Load failed, for tools that tell the user.
  enum class LoadFailure {
    kNone,
    kNoPath,
    kUnreadable,   // missing, empty, not a regular file, or a read failed
    kTooLarge,     // above platform::kMaxUnicodeTextFileBytes
    kNoListStart,  // no "<?xml"
    kNoListEnd,    // no "</synonym-list>" after it
    kNoLcid,       // no "<lcid>" element with its closing tag
    kNoListData,   // no "<list-data>" element with its closing tag
    kNoSynonyms,   // no "<syn>" group with a "<word>" in it
  };

  CSynStopHandler() = default;

  // Replaces the lists by those of the file at `path` (UTF-8 file-system path).
  // True when the file was read and holds at least one synonym; a file with stop
  // words only is not used either. The file's own LCID replaces `languageId`.
  bool Load(uint32_t languageId, const std::string& path);
  uint32_t GetLcid() const;
  LoadFailure GetLoadFailure() const { return loadFailure; }
  // A short English phrase for `failure`, such as "no <lcid> element".
  static const char* DescribeLoadFailure(LoadFailure failure);

  // Case-insensitive; stop words are compared as written, without trimming.
  bool IsStopWord(const std::u16string& word) const;
  // When `word` is a synonym entry: true, and `words` holds every word of its
  // group (the word included), sorted. False otherwise, with `words` emptied
  // once the lists are loaded and left alone before.
  bool GetSynonyms(const std::u16string& word, std::vector<std::u16string>& words) const;
  // True when some synonym entry begins with `text` (and `text` is not a stop
  // word); those entries are appended to `entries`. Lets the query parser try a
  // multi-word entry one word at a time.
  bool HasSynonymPrefix(const std::u16string& text, std::vector<std::u16string>& entries) const;

  // The file's text from "<?xml" through "</synonym-list>"; empty when the file
  // cannot be read or either marker is missing. Bytes that are not text read as
  // U+FFFD (see platform::DecodeUnicodeText): only that stretch of the file counts.
  std::u16string ReadListFile(const std::string& path) const;
  // The contents of the <word> elements of `text`, normalised with the list's
  // language; replaces `words`.
  void ParseWords(std::u16string_view text, std::vector<std::u16string>& words) const;
  // Adds one group; its words are trimmed and inserted in sort order, each before
  // any equal entry already present.
  void AddSynonymGroup(const std::vector<std::u16string>& words);
  // Before linking: the insertion place for `word` (-1: at the end); always true.
  // After linking: the position of the entry equal to `word` and true, else the
  // position of the first greater entry (-1 when there is none) and false.
  bool FindWord(const std::u16string& word, int32_t& position) const;
  // Links every group into its ring; true when there is at least one entry.
  bool LinkGroups();

 private:
  // ReadListFile that says why it found no list.
  std::u16string ReadListText(const std::string& path, LoadFailure& failure) const;
  bool Fail(LoadFailure failure);
  void Clear();
  // Load's fast path for AddSynonymGroup over a whole file: appends unsorted and
  // sorts once (see SortEntries), so a large list does not cost quadratic time.
  void AppendSynonymGroup(const std::vector<std::u16string>& words);
  // Orders entries that are in insertion order as inserting them one by one with
  // AddSynonymGroup would: by word, equal words latest first.
  void SortEntries();
  // Index of the first entry not less than `word`.
  size_t LowerBound(std::u16string_view word) const;

  uint32_t lcid = 0;
  bool linked = false;
  LoadFailure loadFailure = LoadFailure::kNone;
  int32_t groupCount = 0;
  std::vector<SYN_INFO> synonyms;
  std::vector<std::u16string> stopWords;
  // `stopWords` lower-cased, for lookups that do not walk the whole list.
  std::unordered_set<std::u16string> stopWordKeys;
};
