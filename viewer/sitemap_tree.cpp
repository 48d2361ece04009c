#include "viewer/sitemap_tree.h"

#include <algorithm>

#include "sitemap/sitemap_parser.h"
#include "platform/wide_string.h"

namespace viewer {
namespace {

// The entry a list opened at `level` belongs to: the last one that is not a merge.
SitemapEntry* OwnerOfList(std::vector<SitemapEntry>& level) {
  for (auto entry = level.rbegin(); entry != level.rend(); ++entry) {
    if (entry->merge.empty()) return &*entry;
  }
  return nullptr;
}

}  // namespace

SitemapTreeReader::SitemapTreeReader(const SitemapLimits& limits) : limits_(limits) { levels_.push_back(&roots_); }

std::vector<SitemapEntry> SitemapTreeReader::Take() {
  levels_.assign(1, &roots_);
  return std::move(roots_);
}

void SitemapTreeReader::OnTag(std::string_view text, bool repeated) {
  // A stray '>' hands the last tag over again; a second "<UL>" would nest a level.
  if (repeated) return;
  const SITEMAP_TAG tag = SplitSitemapTag(text);
  if (platform::EqualsNoCase(tag.name, "ul")) OpenList();
  else if (platform::EqualsNoCase(tag.name, "/ul")) CloseList();
  else if (platform::EqualsNoCase(tag.name, "object")) OpenObject();
  else if (platform::EqualsNoCase(tag.name, "/object")) CloseObject();
  else if (inObject_ && platform::EqualsNoCase(tag.name, "param")) AddParam(tag.attributes);
}

// A list opened before any entry of its level (the outermost list of a sitemap)
// adds to that level; any other holds the children of the entry before it.
void SitemapTreeReader::OpenList() {
  std::vector<SitemapEntry>& level = *levels_.back();
  SitemapEntry* owner = levels_.size() >= limits_.maxDepth ? nullptr : OwnerOfList(level);
  levels_.push_back(owner != nullptr ? &owner->children : &level);
}

// A closing tag without its list is passed over.
void SitemapTreeReader::CloseList() {
  if (levels_.size() > 1) levels_.pop_back();
}

void SitemapTreeReader::OpenObject() {
  // An object left open by a missing "</OBJECT>" ends where the next one begins.
  if (inObject_) CloseObject();
  inObject_ = true;
  nameBeforeLocal_ = false;
  current_ = SitemapEntry();
}

void SitemapTreeReader::CloseObject() {
  if (!inObject_) return;
  inObject_ = false;
  const bool useful = !current_.name.empty() || !current_.merge.empty();
  if (!useful || entryCount_ >= limits_.maxEntries) return;
  ++entryCount_;
  std::erase_if(current_.links, [](const SitemapLink& link) { return link.local.empty(); });
  // Vectors below the top level are not touched while a deeper one is open, so
  // the pointers in `levels_` stay valid.
  levels_.back()->push_back(std::move(current_));
}

void SitemapTreeReader::AddParam(std::string_view attributes) {
  const CSitemapParser::PARAM_INFO param = CSitemapParser::ParseParam(attributes);
  if (param.value.empty()) return;
  if (param.name == "name") {
    // The first name is the entry's; a later one titles the page that follows it.
    if (current_.name.empty()) {
      current_.name = param.value;
    } else {
      nameBeforeLocal_ = true;
      if (current_.links.size() < limits_.maxLinks) current_.links.push_back({param.value, {}});
    }
  } else if (param.name == "local") {
    if (current_.local.empty()) current_.local = param.value;
    if (nameBeforeLocal_ && !current_.links.empty() && current_.links.back().local.empty()) {
      current_.links.back().local = param.value;
    } else if (current_.links.size() < limits_.maxLinks) {
      current_.links.push_back({{}, param.value});
    }
    nameBeforeLocal_ = false;
  } else if (param.name == "merge" && current_.merge.empty()) {
    current_.merge = param.value;
  } else if (param.name == "see also" && current_.seeAlso.empty()) {
    current_.seeAlso = param.value;
  }
}

std::vector<SitemapEntry> ReadSitemapTree(std::string_view text, const SitemapLimits& limits) {
  SitemapTreeReader reader(limits);
  while (!text.empty()) {
    const std::size_t size = std::min<std::size_t>(text.size(), CSitemapTokenizer::kChunkBytes);
    reader.Parse(text.substr(0, size));
    text.remove_prefix(size);
  }
  return reader.Take();
}

}  // namespace viewer
