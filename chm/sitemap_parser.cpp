#include "chm/sitemap_parser.h"

#include <algorithm>


#include "platform/wide_string.h"

namespace {

constexpr std::string_view kMergeName = "merge";
constexpr std::string_view kLocalName = "local";

// Reads a sitemap tag's text from left to right; every step stays inside the text.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance() { ++pos_; }

  void SkipSpace() {
    while (!AtEnd() && IsSitemapSpace(Peek())) Advance();
  }

  // Characters up to white space, the stop character (when given) or the end.
  std::string_view TakeWord(char stop = '\0') {
    const std::size_t begin = pos_;
    while (!AtEnd() && !IsSitemapSpace(Peek()) && (stop == '\0' || Peek() != stop)) Advance();
    return text_.substr(begin, pos_ - begin);
  }

  // A value: when quoted, up to its closing double quote (stepped over) or the end;
  // otherwise up to white space or the end.
  std::string_view TakeValue() {
    if (Peek() != '"') return TakeWord();
    Advance();
    const std::size_t begin = pos_;
    pos_ = std::min(text_.find('"', begin), text_.size());
    const std::string_view value = text_.substr(begin, pos_ - begin);
    if (!AtEnd()) Advance();
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

void AppendLowered(std::string& target, std::string_view text) {
  for (const char c : text) target.push_back(platform::ToLowerAscii(c));
}

}  // namespace

CSitemapParser::CSitemapParser(Mode parseMode, std::vector<std::string>* mergeValues)
    : mode(parseMode), mergeList(mergeValues) {}

void CSitemapParser::HandleTag(std::string_view text) {
  const SITEMAP_TAG tag = SplitSitemapTag(text);
  if (tag.name.empty()) return;
  if (inObject) {
    HandleObjectTag(tag.name, tag.attributes);
  } else if (platform::EqualsNoCase(tag.name, "object")) {
    inObject = true;
    objectMarker.clear();
    objectValue.clear();
  }
}

void CSitemapParser::HandleObjectTag(std::string_view tagName, std::string_view attributes) {
  if (platform::EqualsNoCase(tagName, "/object")) {
    inObject = false;
    if (mode == SITEMAP_MERGE && objectMarker == kMergeName && mergeList != nullptr) {
      mergeList->push_back(objectValue);
    }
  } else if (platform::EqualsNoCase(tagName, "param")) {
    // One PARAM_INFO serves every param tag, so its strings keep their capacity
    // from one tag to the next instead of being allocated for each.
    ParseParamInto(attributes, scratchParam);
    HandleParam(scratchParam);
  }
}

void CSitemapParser::HandleParam(const PARAM_INFO& param) {
  if (mode == SITEMAP_MERGE) {
    if (param.name == kMergeName && objectMarker.empty()) {
      ++entryCount;
      objectMarker = kMergeName;
      objectValue = param.value;
    }
  } else if (mode == SITEMAP_COUNT) {
    // An object counts again while its Local value is still empty, so an empty
    // first Local followed by a real one counts twice.
    if (param.name == kLocalName && objectValue.empty()) {
      ++entryCount;
      objectValue = param.value;
    }
  }
}

CSitemapParser::PARAM_INFO CSitemapParser::ParseParam(std::string_view text) {
  PARAM_INFO param;
  ParseParamInto(text, param);
  return param;
}

void CSitemapParser::ParseParamInto(std::string_view text, PARAM_INFO& param) {
  param.name.clear();
  param.value.clear();
  TextCursor cursor(text);
  while (true) {
    cursor.SkipSpace();
    if (cursor.AtEnd()) break;
    const std::string_view key = cursor.TakeWord('=');
    cursor.SkipSpace();
    // Anything but "key = value" ends the attribute list; what was read stands.
    if (cursor.Peek() != '=') break;
    cursor.Advance();
    cursor.SkipSpace();
    const std::string_view value = cursor.TakeValue();
    // A repeated attribute adds to what the first one gave.
    if (platform::EqualsNoCase(key, "name")) {
      AppendLowered(param.name, value);
    } else if (platform::EqualsNoCase(key, "value")) {
      param.value.append(value);
    }
  }
}
