// The C interface: a thin layer over the engine that converts UTF-8 to UTF-16 and
// back, copies what it hands out into objects the caller owns, and turns every
// failure, exceptions included, into a status code.
#include "chmsearch_c.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "api/chmsearch_impl.h"
#include "chmsearch.h"
#include "platform/file_system.h"
#include "platform/wide_string.h"
#include "query/syn_stop_handler.h"

static_assert(CHMSEARCH_PREFIX_MATCH == SEARCH_PREFIX_MATCH);
static_assert(CHMSEARCH_TITLES_ONLY == SEARCH_TITLES_ONLY);
static_assert(CHMSEARCH_STEMMING == SEARCH_STEMMING);
static_assert(CHMSEARCH_SYNONYMS == SEARCH_SYNONYMS);
static_assert(CHMSEARCH_STOP_WORDS == SEARCH_STOP_WORDS);

struct chmsearch_handle {
  CCHMSearchImpl search;
  // False until a help set is chosen, and again after choosing one failed part way,
  // when the engine's search set may be half built.
  bool hasHelpSet = false;
  // What the engine said about the set when it was chosen; reading a file's title
  // later changes the engine's own copy.
  CHM_INFO info;
};

struct chmsearch_results {
  struct Strings {
    std::string topicTitle;
    std::string chmTitle;
    std::string url;
    std::string summary;
  };
  // Filled completely before `records` is made: the records point into it.
  std::vector<Strings> strings;
  std::vector<chmsearch_result> records;
  // Hits the search found, `records` and those left out by a limit together.
  size_t total = 0;
};

namespace {

// The record handed out and the strings it points to, in one allocation that
// chmsearch_help_set_info_free gets back from the record's address.
struct HelpSetInfoObject final : chmsearch_help_set_info {
  std::string folderText;
  std::string chmPathText;
  std::string titleText;
  std::string defaultTopicUrlText;
  std::vector<std::string> fileTexts;
  std::vector<const char*> filePointers;
};

template <typename Body>
chmsearch_status Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return CHMSEARCH_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return CHMSEARCH_ERROR_INTERNAL;
  }
}

// The engine would quietly turn malformed bytes into U+FFFD and search for (or open)
// something the host never named, so they are refused here instead.
bool ReadUtf8(const char* text, std::u16string& wide) {
  if (text == nullptr) return false;
  const std::string_view bytes(text);
  if (!platform::IsValidUtf8(bytes)) return false;
  wide = platform::Utf8ToUtf16(bytes);
  return true;
}

std::unique_ptr<HelpSetInfoObject> MakeHelpSetInfo(const CHM_INFO& info,
                                                   const std::vector<CHMParser::SEARCHSETINFO>& files) {
  auto object = std::make_unique<HelpSetInfoObject>();
  object->folderText = platform::PathToNative(info.folder);
  object->chmPathText = platform::PathToNative(info.chmPath);
  object->titleText = platform::Utf16ToUtf8(info.title);
  object->defaultTopicUrlText = platform::Utf16ToUtf8(info.defaultTopicUrl);
  object->fileTexts.reserve(files.size());
  for (const CHMParser::SEARCHSETINFO& file : files) object->fileTexts.push_back(platform::PathToNative(file.chmPath));
  object->filePointers.reserve(object->fileTexts.size());
  for (const std::string& file : object->fileTexts) object->filePointers.push_back(file.c_str());
  object->folder = object->folderText.c_str();
  object->chm_path = object->chmPathText.c_str();
  object->title = object->titleText.c_str();
  object->default_topic_url = object->defaultTopicUrlText.c_str();
  object->lcid = info.lcid;
  object->supported_flags = info.supportedFlags;
  object->file_count = object->filePointers.size();
  object->files = object->filePointers.data();
  return object;
}

std::unique_ptr<chmsearch_results> MakeResults(const std::vector<RESULTS_SET>& hits, size_t total) {
  auto results = std::make_unique<chmsearch_results>();
  results->total = total;
  results->strings.reserve(hits.size());
  for (const RESULTS_SET& hit : hits) {
    results->strings.push_back({platform::Utf16ToUtf8(hit.topicTitle), platform::Utf16ToUtf8(hit.chmTitle),
                                platform::Utf16ToUtf8(hit.url), platform::Utf16ToUtf8(hit.summary)});
  }
  results->records.reserve(hits.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    const chmsearch_results::Strings& text = results->strings[i];
    results->records.push_back({hits[i].rank, text.topicTitle.c_str(), text.chmTitle.c_str(), text.url.c_str(),
                                text.summary.c_str()});
  }
  return results;
}

char* CopyToCString(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy.release();
}

// A host that names a list wants to hear when it cannot be used, rather than find
// its searches quietly running without it.
bool IsSynonymList(const std::u16string& path) {
  CSynStopHandler list;
  return !path.empty() && list.Load(0, platform::PathToNative(path));
}

chmsearch_status SetHelpSet(chmsearch_handle& handle, const std::u16string& path) {
  // The engine leaves its current set alone when it refuses the file.
  if (!handle.search.ChooseHelpSet(path, handle.info)) return CHMSEARCH_ERROR_NOT_CHM_FILE;
  handle.hasHelpSet = true;
  return CHMSEARCH_OK;
}

// The part every search call shares: its arguments checked, the query read, and the
// hits that `run` finds (it returns the count of all hits) handed out.
template <typename Run>
chmsearch_status RunSearch(chmsearch_handle* handle, const char* query, uint32_t flags,
                           chmsearch_results** out_results, Run run) noexcept {
  if (out_results == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  *out_results = nullptr;
  return Guarded([&] {
    SEARCH_ATTRIBUTES attributes;
    if (handle == nullptr || !ReadUtf8(query, attributes.queryText)) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
    if (!handle->hasHelpSet) return CHMSEARCH_ERROR_NO_HELP_SET;
    attributes.flags = flags;
    std::vector<RESULTS_SET> hits;
    const size_t total = run(handle->search.Engine(), std::move(attributes), hits);
    *out_results = MakeResults(hits, total).release();
    return total == 0 ? CHMSEARCH_NOTHING_FOUND : CHMSEARCH_OK;
  });
}

}  // namespace

extern "C" {

const char* chmsearch_version(void) noexcept { return CHMSEARCH_VERSION_STRING; }

const char* chmsearch_status_message(int status) noexcept {
  switch (status) {
    case CHMSEARCH_OK:
      return "Success.";
    case CHMSEARCH_NOTHING_FOUND:
      return "No topic matches the query.";
    case CHMSEARCH_ERROR_INVALID_ARGUMENT:
      return "Invalid argument: a required pointer is null or a string is not valid UTF-8.";
    case CHMSEARCH_ERROR_NOT_CHM_FILE:
      return "The file is not a usable CHM file: it is missing, has no .chm name or cannot be opened.";
    case CHMSEARCH_ERROR_NO_HELP_SET:
      return "No help set has been chosen yet.";
    case CHMSEARCH_ERROR_OUT_OF_MEMORY:
      return "Out of memory.";
    case CHMSEARCH_ERROR_INTERNAL:
      return "Internal error.";
    case CHMSEARCH_ERROR_NOT_SYNONYM_LIST:
      return "The file is not a usable synonym list: it is missing, cannot be read or holds no synonym group.";
  }
  return "Unknown status.";
}

chmsearch_status chmsearch_create(chmsearch_handle** out_handle) noexcept {
  if (out_handle == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  *out_handle = nullptr;
  return Guarded([&] {
    *out_handle = new chmsearch_handle;
    return CHMSEARCH_OK;
  });
}

void chmsearch_destroy(chmsearch_handle* handle) noexcept { delete handle; }

chmsearch_status chmsearch_set_help_set(chmsearch_handle* handle, const char* chm_path) noexcept {
  if (handle == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  const chmsearch_status status = Guarded([&] {
    std::u16string path;
    if (!ReadUtf8(chm_path, path)) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
    return SetHelpSet(*handle, path);
  });
  // A refused file leaves the engine's set as it was; after an exception it may be
  // half built.
  if (status == CHMSEARCH_ERROR_OUT_OF_MEMORY || status == CHMSEARCH_ERROR_INTERNAL) handle->hasHelpSet = false;
  return status;
}

chmsearch_status chmsearch_set_synonyms_file(chmsearch_handle* handle, const char* path) noexcept {
  if (handle == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  return Guarded([&] {
    std::u16string list;
    if (path != nullptr && !ReadUtf8(path, list)) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
    if (path != nullptr && !IsSynonymList(list)) return CHMSEARCH_ERROR_NOT_SYNONYM_LIST;
    handle->search.SetSynonymsFile(list);
    return CHMSEARCH_OK;
  });
}

chmsearch_status chmsearch_set_own_index(chmsearch_handle* handle, int enabled) noexcept {
  if (handle == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  handle->search.Engine().SetIndexMode(enabled != 0 ? IndexMode::kAuto : IndexMode::kBuiltIn);
  return CHMSEARCH_OK;
}

chmsearch_status chmsearch_get_help_set_info(const chmsearch_handle* handle,
                                             const chmsearch_help_set_info** out_info) noexcept {
  if (out_info == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  *out_info = nullptr;
  if (handle == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  if (!handle->hasHelpSet) return CHMSEARCH_ERROR_NO_HELP_SET;
  return Guarded([&] {
    *out_info = MakeHelpSetInfo(handle->info, handle->search.Engine().GetSearchSet()).release();
    return CHMSEARCH_OK;
  });
}

void chmsearch_help_set_info_free(const chmsearch_help_set_info* info) noexcept {
  delete static_cast<const HelpSetInfoObject*>(info);
}

chmsearch_status chmsearch_get_title(chmsearch_handle* handle, const char* chm_path, char** out_title) noexcept {
  if (out_title == nullptr) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
  *out_title = nullptr;
  return Guarded([&] {
    CHMTitleInformation info;
    if (handle == nullptr || !ReadUtf8(chm_path, info.chmPath)) return CHMSEARCH_ERROR_INVALID_ARGUMENT;
    if (!handle->search.Engine().ReadChmTitle(info)) return CHMSEARCH_ERROR_NOT_CHM_FILE;
    *out_title = CopyToCString(platform::Utf16ToUtf8(info.title));
    return CHMSEARCH_OK;
  });
}

void chmsearch_string_free(char* text) noexcept { delete[] text; }

chmsearch_status chmsearch_search(chmsearch_handle* handle, const char* query, uint32_t flags,
                                  chmsearch_results** out_results) noexcept {
  return RunSearch(handle, query, flags, out_results,
                   [](CHMParser& engine, SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& hits) {
                     engine.Search(std::move(attributes), hits);
                     return hits.size();
                   });
}

chmsearch_status chmsearch_search_top(chmsearch_handle* handle, const char* query, uint32_t flags,
                                      size_t max_results, chmsearch_results** out_results) noexcept {
  return RunSearch(handle, query, flags, out_results,
                   [max_results](CHMParser& engine, SEARCH_ATTRIBUTES attributes, std::vector<RESULTS_SET>& hits) {
                     size_t total = 0;
                     engine.SearchTop(std::move(attributes), max_results, hits, total);
                     return total;
                   });
}

size_t chmsearch_results_count(const chmsearch_results* results) noexcept {
  return results == nullptr ? 0 : results->records.size();
}

size_t chmsearch_results_total(const chmsearch_results* results) noexcept {
  return results == nullptr ? 0 : results->total;
}

const chmsearch_result* chmsearch_results_get(const chmsearch_results* results, size_t index) noexcept {
  if (results == nullptr || index >= results->records.size()) return nullptr;
  return &results->records[index];
}

void chmsearch_results_free(chmsearch_results* results) noexcept { delete results; }

}  // extern "C"
