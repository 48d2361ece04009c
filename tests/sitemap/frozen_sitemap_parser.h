// The sitemap tokenizer and parser as they were before counting learnt to skip
// work, kept unchanged as the reference the faster reading is checked against: the
// same tags, the same counts and the same merge values for every input.
//
// Only the scan for the next markup byte is written plainly here (it took sixteen
// bytes a step); what it finds is the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wide_string.h"

namespace frozen_sitemap {

// Bytes kept of one tag's text. The rest is dropped, yet the tag is still handed over at its '>'.
constexpr std::size_t kMaxTagTextBytes = 64 * 1024;

constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct Tag {
  std::string_view name;
  std::string_view attributes;
};

// Leading white space is skipped, so "< /object" still gives the name "/object"; blank text gives
// an empty name. Both results are views into `text`.
inline Tag SplitTag(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsSpace(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  return {text.substr(begin, end - begin), text.substr(end)};
}

class Tokenizer {
 public:
  virtual ~Tokenizer() = default;

  // Quotes, an open tag and its text carry over from call to call. Text that lies within one chunk
  // stays a view into it; tagText is filled only when the text began in an earlier chunk or must
  // outlive this one.
  void Parse(std::string_view chunk) {
    // A NUL ends this chunk only: the next one is read on from the same state, so the result
    // depends on where the input is cut.
    chunk = chunk.substr(0, std::min(chunk.find('\0'), chunk.size()));
    enum class TagText { kInTagText, kContinued, kInChunk, kClosedInChunk };
    TagText where = inTag ? TagText::kContinued : TagText::kInTagText;
    std::size_t textBegin = 0;
    std::string_view closedText;
    const std::size_t size = chunk.size();
    std::size_t at = 0;
    while ((at = NextMarkupByte(chunk, at)) < size) {
      const char c = chunk[at++];
      if (c == '"') {
        // Quotes flip between tags too, so one stray quote hides every '<' and '>' up to the next
        // quote, even in a later chunk.
        inQuotes = !inQuotes;
        continue;
      }
      if (inQuotes) continue;
      if (c == '<') {
        // A '<' inside an open tag starts afresh and drops the text gathered so far.
        inTag = true;
        tagText.clear();
        where = TagText::kInChunk;
        textBegin = at;
        continue;
      }
      // A '>' with no tag open hands over the last closed tag's text again, or empty text if there
      // was none.
      const bool repeated = !inTag;
      if (inTag && where == TagText::kInChunk) {
        closedText = Capped(chunk.substr(textBegin, at - 1 - textBegin));
        where = TagText::kClosedInChunk;
      } else if (inTag && where == TagText::kContinued) {
        AppendToTagText(chunk.substr(0, at - 1));
        where = TagText::kInTagText;
      }
      inTag = false;
      OnTag(where == TagText::kClosedInChunk ? closedText : std::string_view(tagText), repeated);
    }
    // The views end with this call, so the text is copied. A closed tag's text is kept as well,
    // because the next chunk may begin with another '>' that repeats it.
    if (where == TagText::kInChunk) tagText.assign(Capped(chunk.substr(textBegin)));
    else if (where == TagText::kContinued) AppendToTagText(chunk);
    else if (where == TagText::kClosedInChunk) tagText.assign(closedText);
  }

 protected:
  virtual void OnTag(std::string_view text, bool repeated) = 0;

 private:
  static std::size_t NextMarkupByte(std::string_view chunk, std::size_t at) {
    while (at < chunk.size() && chunk[at] != '"' && chunk[at] != '<' && chunk[at] != '>') ++at;
    return at;
  }
  static std::string_view Capped(std::string_view text) {
    return text.substr(0, std::min(text.size(), kMaxTagTextBytes));
  }
  void AppendToTagText(std::string_view text) {
    const std::size_t room = tagText.size() < kMaxTagTextBytes ? kMaxTagTextBytes - tagText.size() : 0;
    tagText.append(text.substr(0, room));
  }

  bool inQuotes = false;
  bool inTag = false;
  std::string tagText;
};

class Parser : public Tokenizer {
 public:
  enum Mode { kCount = 0, kMerge = 2 };

  struct Param {
    std::string name;
    std::string value;
  };

  explicit Parser(Mode parseMode) : mode(parseMode) {}

  void HandleTag(std::string_view text) {
    const Tag tag = SplitTag(text);
    if (tag.name.empty()) return;
    // While an object is open, a further object tag changes nothing: the marker and value are
    // reset only when one opens from outside.
    if (inObject) {
      HandleObjectTag(tag.name, tag.attributes);
    } else if (platform::EqualsNoCase(tag.name, "object")) {
      inObject = true;
      objectMarker.clear();
      objectValue.clear();
    }
  }

  // Repeated attributes join up: name="Lo" name="cal" gives "local". Names are lowercased, values
  // keep their case. Reading stops at a key without '=', so name=Local junk value=h.htm leaves the
  // value empty.
  static Param ParseParam(std::string_view text) {
    Param param;
    std::size_t pos = 0;
    auto atEnd = [&] { return pos >= text.size(); };
    auto peek = [&] { return atEnd() ? '\0' : text[pos]; };
    auto skipSpace = [&] {
      while (!atEnd() && IsSpace(peek())) ++pos;
    };
    auto takeWord = [&](char stop) {
      const std::size_t begin = pos;
      while (!atEnd() && !IsSpace(peek()) && (stop == '\0' || peek() != stop)) ++pos;
      return text.substr(begin, pos - begin);
    };
    auto takeValue = [&] {
      if (peek() != '"') return takeWord('\0');
      ++pos;
      const std::size_t begin = pos;
      pos = std::min(text.find('"', begin), text.size());
      const std::string_view value = text.substr(begin, pos - begin);
      if (!atEnd()) ++pos;
      return value;
    };
    while (true) {
      skipSpace();
      if (atEnd()) break;
      const std::string_view key = takeWord('=');
      skipSpace();
      if (peek() != '=') break;
      ++pos;
      skipSpace();
      const std::string_view value = takeValue();
      if (platform::EqualsNoCase(key, "name")) {
        for (const char c : value) param.name.push_back(platform::ToLowerAscii(c));
      } else if (platform::EqualsNoCase(key, "value")) {
        param.value.append(value);
      }
    }
    return param;
  }

  int32_t entryCount = 0;
  std::vector<std::string> merges;

 protected:
  void OnTag(std::string_view text, bool) override { HandleTag(text); }

 private:
  void HandleObjectTag(std::string_view tagName, std::string_view attributes) {
    if (platform::EqualsNoCase(tagName, "/object")) {
      inObject = false;
      // The value is handed over at the closing tag, so an object left open is counted but adds no
      // merge value.
      if (mode == kMerge && objectMarker == "merge") merges.push_back(objectValue);
    } else if (platform::EqualsNoCase(tagName, "param")) {
      const Param param = ParseParam(attributes);
      if (mode == kMerge) {
        if (param.name == "merge" && objectMarker.empty()) {
          ++entryCount;
          objectMarker = "merge";
          objectValue = param.value;
        }
      } else if (param.name == "local" && objectValue.empty()) {
        // An empty value leaves objectValue empty, so the next Local counts again: a Local param
        // with value="" that ends in ">>" counts twice, once for each '>'.
        ++entryCount;
        objectValue = param.value;
      }
    }
  }

  Mode mode;
  bool inObject = false;
  std::string objectMarker;
  std::string objectValue;
};

}  // namespace frozen_sitemap
