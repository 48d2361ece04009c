// chmsearch: full-text search over Compiled HTML Help (CHM) files.
//
// This is the one header a host compiles against. A host names one CHM file with
// SetSearchCHMSet; the library finds the help set it belongs to (the master file
// and every CHM file merged into its table of contents) and then answers Search
// calls over all of its files, returning ranked hits with "mk:@MSITStore:" URLs.
//
// Strings are UTF-16 (std::u16string); file-system paths are UTF-16 renderings of
// the UTF-8 paths of the file system. The records below cross the library boundary,
// so their members, order and types are part of the interface.
//
// Thread safety: one CCHMSearch (and every facade assigned from it) is used by one
// thread at a time. Any number of instances may live in one or many processes; they
// share only a per-user cross-process lock that throttles access to CHM files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#if defined(CHMSEARCH_BUILDING_LIBRARY)
#define CHMSEARCH_API __attribute__((visibility("default")))
#else
#define CHMSEARCH_API
#endif

// Search flags: bits of SEARCH_ATTRIBUTES::flags; every other bit is ignored.
constexpr uint32_t SEARCH_PREFIX_MATCH = 0x01;  // keywords match index words beginning with them
constexpr uint32_t SEARCH_TITLES_ONLY = 0x02;   // only occurrences in topic titles count
constexpr uint32_t SEARCH_STEMMING = 0x04;      // keywords match words with an equal stem
constexpr uint32_t SEARCH_SYNONYMS = 0x08;      // terms are replaced by their synonym groups
constexpr uint32_t SEARCH_STOP_WORDS = 0x10;    // stop words are dropped from the query

// One search request.
struct SEARCH_ATTRIBUTES {
  std::u16string queryText;  // words separated by spaces, phrases in double quotes
  uint32_t flags = 0;        // SEARCH_* bits
  int32_t reserved1 = 0;     // not read by the search
  int32_t reserved2 = 0;     // not read by the search
  std::u16string reservedText;  // not read by the search
  bool reserved3 = false;       // not read by the search
};

// One hit.
struct RESULTS_SET {
  std::u16string chmTitle;    // title of the CHM file holding the topic
  std::u16string topicTitle;  // title of the topic
  std::u16string url;         // "mk:@MSITStore:" + CHM file path + "::/" + topic path
  std::u16string summary;     // short text from the topic page; empty when none
  double rank = 0.0;          // always greater than 0.2
  int32_t reserved = 0;       // not assigned by the search
};

// Input of SetSearchCHMSet.
struct CHM_PATH_INFO {
  std::u16string chmPath;  // a CHM file of the help set to search
};

// Output of SetSearchCHMSet: the help set's root (master) file.
struct CHM_INFO {
  std::u16string folder;           // folder of the set's files, no trailing separator
  std::u16string chmPath;          // path of the root CHM file
  std::u16string title;            // its title
  std::u16string defaultTopicUrl;  // "mk:@MSITStore:" + chmPath + "::" + default topic
  uint32_t lcid = 0;               // its language identifier
  uint32_t supportedFlags = 0;     // the search flags a host may offer for that language
};

// For GetCHMTitle.
struct CHMTitleInformation {
  std::u16string title;    // output: title of the CHM file
  std::u16string chmPath;  // input: path of a CHM file
};

class CCHMSearchImpl;

class CHMSEARCH_API CCHMSearch {
 public:
  CCHMSearch();
  ~CCHMSearch();
  // Copying and assignment share the implementation: both facades then drive one
  // engine, which lives until the last facade referring to it is destroyed.
  CCHMSearch(const CCHMSearch& other);
  CCHMSearch& operator=(const CCHMSearch& other);

  // Builds the search set of the help set that `pathInfo.chmPath` belongs to. True
  // when the file is an existing ".chm" file that could be opened; `*info` then
  // describes the set. False otherwise: `*info` untouched, previous set kept.
  bool SetSearchCHMSet(CHM_PATH_INFO& pathInfo, CHM_INFO* info);

  // Fills `info.title` with the title of the CHM file `info.chmPath`; leaves it as
  // it was when the file is not an existing, readable ".chm" file.
  void GetCHMTitle(CHMTitleInformation& info);

  // Runs one search over the search set and merges its hits into `results` in
  // descending rank order (the vector is not cleared first; every element's summary
  // is rebuilt). True when `results` is not empty afterwards.
  bool Search(SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& results);

 private:
  CCHMSearchImpl* impl;
};
