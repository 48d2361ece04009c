#include "viewer/sitemap_tree.h"

#include "chm/sitemap_parser.h"
#include "platform/wide_string.h"

namespace cli::serve {
namespace {

constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One tag of the text: what stood between '<' and the next '>' outside quotes.
struct Tag {
  std::string_view name;
  std::string_view attributes;
};

class TagScanner {
 public:
  explicit TagScanner(std::string_view text) : text_(text) {}

  // The next tag, or false at the end of the text (a tag left open at the end
  // counts as no tag: its values may be cut).
  bool Next(Tag& tag) {
    const std::size_t open = text_.find('<', pos_);
    if (open == std::string_view::npos) return false;
    std::size_t at = open + 1;
    bool quoted = false;
    while (at < text_.size() && (quoted || text_[at] != '>')) {
      if (text_[at] == '"') quoted = !quoted;
      ++at;
    }
    if (at >= text_.size()) return false;
    tag = Split(text_.substr(open + 1, at - open - 1));
    pos_ = at + 1;
    return true;
  }

 private:
  static Tag Split(std::string_view inner) {
    std::size_t begin = 0;
    while (begin < inner.size() && IsSpace(inner[begin])) ++begin;
    std::size_t end = begin;
    while (end < inner.size() && !IsSpace(inner[end])) ++end;
    return {inner.substr(begin, end - begin), inner.substr(end)};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

class TreeBuilder {
 public:
  explicit TreeBuilder(const SitemapLimits& limits) : limits_(limits) { levels_.push_back(&roots_); }

  void Handle(const Tag& tag) {
    if (platform::EqualsNoCase(tag.name, "ul")) OpenList();
    else if (platform::EqualsNoCase(tag.name, "/ul")) CloseList();
    else if (platform::EqualsNoCase(tag.name, "object")) OpenObject();
    else if (platform::EqualsNoCase(tag.name, "/object")) CloseObject();
    else if (inObject_ && platform::EqualsNoCase(tag.name, "param")) AddParam(tag.attributes);
  }

  std::vector<SitemapEntry> Take() { return std::move(roots_); }

 private:
  // A list opened before any entry of its level (the outermost list of a sitemap)
  // adds to that level; any other holds the children of the entry before it.
  void OpenList() {
    std::vector<SitemapEntry>& level = *levels_.back();
    if (levels_.size() >= limits_.maxDepth || level.empty()) {
      levels_.push_back(&level);
    } else {
      levels_.push_back(&level.back().children);
    }
  }

  void CloseList() {
    if (levels_.size() > 1) levels_.pop_back();
  }

  void OpenObject() {
    inObject_ = true;
    current_ = SitemapEntry();
  }

  void CloseObject() {
    if (!inObject_) return;
    inObject_ = false;
    const bool useful = !current_.name.empty() || !current_.merge.empty();
    if (!useful || entryCount_ >= limits_.maxEntries) return;
    ++entryCount_;
    // Vectors below the top level are not touched while a deeper one is open, so
    // the pointers in `levels_` stay valid.
    levels_.back()->push_back(std::move(current_));
  }

  void AddParam(std::string_view attributes) {
    const CSitemapParser::PARAM_INFO param = CSitemapParser::ParseParam(attributes);
    if (param.value.empty()) return;
    if (param.name == "name" && current_.name.empty()) current_.name = param.value;
    else if (param.name == "local" && current_.local.empty()) current_.local = param.value;
    else if (param.name == "merge" && current_.merge.empty()) current_.merge = param.value;
  }

  SitemapLimits limits_;
  std::vector<SitemapEntry> roots_;
  std::vector<std::vector<SitemapEntry>*> levels_;
  SitemapEntry current_;
  bool inObject_ = false;
  std::size_t entryCount_ = 0;
};

}  // namespace

std::vector<SitemapEntry> ReadSitemapTree(std::string_view text, const SitemapLimits& limits) {
  // The sitemap ends at its first NUL, as the engine's parser reads it.
  text = text.substr(0, text.find('\0'));
  TagScanner scanner(text);
  TreeBuilder builder(limits);
  Tag tag;
  while (scanner.Next(tag)) builder.Handle(tag);
  return builder.Take();
}

}  // namespace cli::serve
