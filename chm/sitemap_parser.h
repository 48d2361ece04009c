// Streaming tag parser for table-of-contents sitemap files (".hhc").
//
// A sitemap is HTML-like 8-bit text in which every entry is an `object` tag holding
// `param` tags with a name and a value. The parser is fed the sitemap chunk by chunk
// and never builds a document tree: all it keeps between chunks is the quote and tag
// state, the text of the tag being read and the state of the current object, so a
// tag split between two chunks parses as one tag.
//
// It counts entries and, in merge mode, collects the raw 8-bit "Merge" values; the
// caller decodes those with the file's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSitemapParser {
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

  // A tag that never closes would otherwise grow the tag text with every byte of a
  // hostile sitemap; beyond this many bytes further characters of the tag are dropped.
  // Real sitemap tags are well under a kilobyte.
  static constexpr std::size_t kMaxTagTextBytes = 64 * 1024;

  // `mergeValues` receives the merge values in SITEMAP_MERGE mode; it may be null
  // (the values are then only counted) and is not used in SITEMAP_COUNT mode.
  explicit CSitemapParser(Mode parseMode, std::vector<std::string>* mergeValues = nullptr);

  // Advances the state over one chunk. The chunks come from NUL-terminated buffers,
  // so the chunk ends at its first NUL byte, if any.
  void Parse(std::string_view chunk);

  // Acts on the text of one tag (what stood between its '<' and '>').
  void HandleTag(std::string_view text);

  // Reads the attributes of a `param` tag: `text` is what follows the tag name.
  static PARAM_INFO ParseParam(std::string_view text);

  int32_t GetEntryCount() const { return entryCount; }

 private:
  void HandleObjectTag(std::string_view tagName, std::string_view attributes);
  void HandleParam(const PARAM_INFO& param);
  static void ParseParamInto(std::string_view text, PARAM_INFO& param);
  void AppendToTagText(std::string_view text);
  // The part of a tag's text that is kept: its first kMaxTagTextBytes bytes.
  static std::string_view Capped(std::string_view text);

  Mode mode;
  std::vector<std::string>* mergeList;
  bool inQuotes = false;
  bool inTag = false;
  std::string tagText;
  bool inObject = false;
  std::string objectMarker;
  std::string objectValue;
  PARAM_INFO scratchParam;
  int32_t entryCount = 0;
};
