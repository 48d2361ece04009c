// The one reading of sitemap text (".hhc" tables of contents, ".hhk" keyword
// indexes) into tags, shared by everything that reads a sitemap: the engine's merge
// discovery and topic count, and hosts that show the entries themselves.
//
// A sitemap is fed chunk by chunk and never held whole. All that is kept between
// chunks is the quote and tag state and the text of the tag being read, so a tag
// split between two chunks is one tag. Each chunk ends at its first NUL byte (the
// chunks come from NUL-terminated buffers); reading goes on with the next chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CHMFile;
struct chmUnitInfo;

class CSitemapTokenizer {
 public:
  // A tag that never closes would otherwise grow the tag text with every byte of a
  // hostile sitemap; beyond this many bytes further characters of the tag are dropped.
  // Real sitemap tags are well under a kilobyte.
  static constexpr std::size_t kMaxTagTextBytes = 64 * 1024;

  // The bytes a sitemap is read in: one buffer of this size and its NUL.
  static constexpr uint64_t kChunkBytes = 4095;

  virtual ~CSitemapTokenizer() = default;

  // Advances over one chunk, calling OnTag for every tag closed in it.
  void Parse(std::string_view chunk);

 protected:
  // The text between a tag's '<' and its '>'. `repeated` is true when a '>' outside
  // any tag handed the previous tag's text once more, as sitemap readers have always
  // done; readers that build a tree ignore such repeats.
  virtual void OnTag(std::string_view text, bool repeated) = 0;

 private:
  void AppendToTagText(std::string_view text);
  // The part of a tag's text that is kept: its first kMaxTagTextBytes bytes.
  static std::string_view Capped(std::string_view text);

  bool inQuotes = false;
  bool inTag = false;
  std::string tagText;
};

// The "C" locale's white space, byte by byte, so that reading a sitemap does not
// depend on the process locale or on the sign of char.
constexpr bool IsSitemapSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A tag's text split into its name (after leading white space, up to white space)
// and what follows the name.
struct SITEMAP_TAG {
  std::string_view name;
  std::string_view attributes;
};
SITEMAP_TAG SplitSitemapTag(std::string_view text);

// Feeds internal file `unit` of `file` to `tokenizer` in chunks of kChunkBytes.
void StreamSitemap(const CHMFile& file, const chmUnitInfo& unit, CSitemapTokenizer& tokenizer);
