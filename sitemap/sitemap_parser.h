// Streaming tag parser for table-of-contents sitemap files (".hhc").
//
// A sitemap is HTML-like 8-bit text in which every entry is an `object` tag holding
// `param` tags with a name and a value. The tags come from the shared sitemap
// tokenizer; the parser never builds a document tree: besides the tokenizer's state
// it keeps only the state of the current object.
//
// It counts entries and, in merge mode, collects the raw 8-bit "Merge" values; the
// caller decodes those with the file's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sitemap/sitemap_tokenizer.h"

class CSitemapParser : public CSitemapTokenizer {
 public:
  enum Mode : int {
    // Counts objects with a "Local" parameter (topic pages).
    SITEMAP_COUNT = 0,
    // Counts objects with a "Merge" parameter and collects their values.
    SITEMAP_MERGE = 2,
  };

  // One parsed `param` tag: the name lower-cased, the value as written.
  struct PARAM_INFO {
    std::string name;
    std::string value;
  };

  // `mergeValues` receives the merge values in SITEMAP_MERGE mode; it may be null
  // (the values are then only counted) and is not used in SITEMAP_COUNT mode.
  explicit CSitemapParser(Mode parseMode, std::vector<std::string>* mergeValues = nullptr);

  // Acts on the text of one tag (what stood between its '<' and '>').
  void HandleTag(std::string_view text);

  // Reads the attributes of a `param` tag: `text` is what follows the tag name.
  static PARAM_INFO ParseParam(std::string_view text);

  int32_t GetEntryCount() const { return entryCount; }

 protected:
  void OnTag(std::string_view text, bool) override { HandleTag(text); }

 private:
  void HandleParamTag(std::string_view attributes);
  void HandleMergeParam(const PARAM_INFO& param);
  // SITEMAP_COUNT reads a param only as far as it takes to know whether it is a
  // Local one and whether its value is empty; it copies neither name nor value.
  void CountLocalParam(std::string_view attributes);
  static void ParseParamInto(std::string_view text, PARAM_INFO& param);

  Mode mode;
  std::vector<std::string>* mergeList;
  bool inObject = false;
  // SITEMAP_MERGE: the object's merge marker and value.
  std::string objectMarker;
  std::string objectValue;
  // SITEMAP_COUNT: the object has had a Local param with a value that is not empty.
  bool localValueSet = false;
  PARAM_INFO scratchParam;
  int32_t entryCount = 0;
};
