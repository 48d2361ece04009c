// Owners for what the C interface hands out, and a comparable copy of its hits, so
// that tests free everything on every path and compare whole result lists at once.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chmsearch.h"
#include "chmsearch_c.h"
#include "platform/wide_string.h"

namespace c_api_test {

struct HandleDeleter {
  void operator()(chmsearch_handle* handle) const { chmsearch_destroy(handle); }
};
struct ResultsDeleter {
  void operator()(chmsearch_results* results) const { chmsearch_results_free(results); }
};
struct InfoDeleter {
  void operator()(const chmsearch_help_set_info* info) const { chmsearch_help_set_info_free(info); }
};
struct StringDeleter {
  void operator()(char* text) const { chmsearch_string_free(text); }
};

using Handle = std::unique_ptr<chmsearch_handle, HandleDeleter>;
using Results = std::unique_ptr<chmsearch_results, ResultsDeleter>;
using Info = std::unique_ptr<const chmsearch_help_set_info, InfoDeleter>;
using String = std::unique_ptr<char, StringDeleter>;

inline std::string SamplePath(const std::string& name) { return std::string(CHMSEARCH_SAMPLES_DIR) + "/" + name; }

// A new handle; null (and a test failure) when the library refuses to make one.
inline Handle NewHandle() {
  chmsearch_handle* handle = nullptr;
  const chmsearch_status status = chmsearch_create(&handle);
  EXPECT_EQ(status, CHMSEARCH_OK);
  return Handle(handle);
}

// One hit in UTF-8, from either interface.
struct Hit {
  double rank = 0.0;
  std::string topicTitle;
  std::string chmTitle;
  std::string url;
  std::string summary;

  bool operator==(const Hit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Hit& hit) {
  return out << "{" << hit.rank << ", \"" << hit.topicTitle << "\", \"" << hit.chmTitle << "\", \"" << hit.url
             << "\", \"" << hit.summary << "\"}";
}

inline std::vector<Hit> HitsOf(const chmsearch_results* results) {
  std::vector<Hit> hits;
  for (size_t i = 0; i < chmsearch_results_count(results); ++i) {
    const chmsearch_result* record = chmsearch_results_get(results, i);
    hits.push_back({record->rank, record->topic_title, record->chm_title, record->url, record->summary});
  }
  return hits;
}

inline std::vector<Hit> HitsOf(const std::vector<RESULTS_SET>& results) {
  std::vector<Hit> hits;
  for (const RESULTS_SET& result : results) {
    hits.push_back({result.rank, platform::Utf16ToUtf8(result.topicTitle), platform::Utf16ToUtf8(result.chmTitle),
                    platform::Utf16ToUtf8(result.url), platform::Utf16ToUtf8(result.summary)});
  }
  return hits;
}

// Runs one search through the C interface; `status` receives its outcome.
inline std::vector<Hit> SearchC(chmsearch_handle* handle, const std::string& query, uint32_t flags,
                                chmsearch_status& status) {
  chmsearch_results* raw = nullptr;
  status = chmsearch_search(handle, query.c_str(), flags, &raw);
  const Results results(raw);
  return HitsOf(results.get());
}

}  // namespace c_api_test
