#include "chm/sitemap_parser.h"

#include <algorithm>

#include "platform/wide_string.h"

namespace {

constexpr std::string_view kMergeName = "merge";
constexpr std::string_view kLocalName = "local";

// The length of the white space at the front of `text`.
std::size_t SpaceRun(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && IsSitemapSpace(text[length])) ++length;
  return length;
}

// The length of the word at the front of `text`: up to white space, `stop` or the
// end (a space as `stop` stops nothing more).
std::size_t WordRun(std::string_view text, char stop = ' ') {
  std::size_t length = 0;
  while (length < text.size() && !IsSitemapSpace(text[length]) && text[length] != stop) ++length;
  return length;
}

std::string_view SkipSpace(std::string_view text) { return text.substr(SpaceRun(text)); }

// `lower` in any letter case: the lower-casing is ASCII only, as everywhere here.
// Against a lower-case letter, setting the 0x20 bit of a byte is that ASCII
// lower-casing (only the letter itself and its capital give that letter); any other
// character of `lower` is compared as it is.
bool EqualsLowered(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool letter = lower[i] >= 'a' && lower[i] <= 'z';
    if ((letter ? static_cast<char>(text[i] | 0x20) : text[i]) != lower[i]) return false;
  }
  return true;
}

// Whether the tag whose text (from its name on) is `text` has the name `lower`: the
// name runs up to white space or the end of the text. The names asked for are
// constants, so the comparison unrolls.
template <std::size_t N>
bool TagNameIs(std::string_view text, const char (&lower)[N]) {
  constexpr std::size_t size = N - 1;
  return text.size() >= size && EqualsLowered(text.substr(0, size), std::string_view(lower, size)) &&
         (text.size() == size || IsSitemapSpace(text[size]));
}

// Reads a sitemap tag's text from left to right, consuming it from the front; every
// step stays inside the text.
class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : rest_(text) {}

  bool AtEnd() const { return rest_.empty(); }
  char Peek() const { return rest_.empty() ? '\0' : rest_.front(); }
  void Advance() { rest_.remove_prefix(1); }
  void SkipSpace() { rest_.remove_prefix(SpaceRun(rest_)); }

  // Characters up to white space or the end.
  std::string_view TakeWord() { return Take(WordRun(rest_)); }
  // Characters up to white space, `stop` or the end.
  std::string_view TakeWordBefore(char stop) { return Take(WordRun(rest_, stop)); }

  // A value: when quoted, up to its closing double quote (stepped over) or the end;
  // otherwise up to white space or the end.
  std::string_view TakeValue() {
    if (Peek() != '"') return TakeWord();
    Advance();
    const std::string_view value = Take(std::min(rest_.find('"'), rest_.size()));
    if (!AtEnd()) Advance();
    return value;
  }

 private:
  std::string_view Take(std::size_t length) {
    const std::string_view taken = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return taken;
  }

  std::string_view rest_;
};

// Walks the "key = value" attributes of a `param` tag and hands every piece of its
// name and of its value to `sink`, in order: a repeated attribute adds a piece. The
// walk stops early when the sink says it has learnt all it needs.
template <typename Sink>
void WalkParamAttributes(std::string_view text, Sink& sink) {
  TextCursor cursor(text);
  while (!sink.Done()) {
    cursor.SkipSpace();
    if (cursor.AtEnd()) break;
    const std::string_view key = cursor.TakeWordBefore('=');
    cursor.SkipSpace();
    // Anything but "key = value" ends the attribute list; what was read stands.
    if (cursor.Peek() != '=') break;
    cursor.Advance();
    cursor.SkipSpace();
    const std::string_view value = cursor.TakeValue();
    if (EqualsLowered(key, "name")) {
      sink.OnName(value);
    } else if (EqualsLowered(key, "value")) {
      sink.OnValue(value);
    }
  }
}

// Builds the parameter's name (lower-cased) and value.
struct CopyingSink {
  CSitemapParser::PARAM_INFO& param;

  bool Done() const { return false; }
  void OnName(std::string_view piece) {
    for (const char c : piece) param.name.push_back(platform::ToLowerAscii(c));
  }
  void OnValue(std::string_view piece) { param.value.append(piece); }
};

// Decides, without building either string, whether the name would be "local" and
// whether the value would be empty. The name's pieces are matched against "local" as
// they come; once they stray from it no later piece can bring the name back, and the
// value no longer matters.
struct LocalParamSink {
  std::size_t nameMatched = 0;
  bool nameStrayed = false;
  bool valueEmpty = true;

  bool Done() const { return nameStrayed; }
  bool IsLocal() const { return !nameStrayed && nameMatched == kLocalName.size(); }
  void OnName(std::string_view piece) {
    if (piece.size() > kLocalName.size() - nameMatched ||
        !EqualsLowered(piece, kLocalName.substr(nameMatched, piece.size()))) {
      nameStrayed = true;
      return;
    }
    nameMatched += piece.size();
  }
  void OnValue(std::string_view piece) { valueEmpty = valueEmpty && piece.empty(); }
};

}  // namespace

CSitemapParser::CSitemapParser(Mode parseMode, std::vector<std::string>* mergeValues)
    : mode(parseMode), mergeList(mergeValues) {}

void CSitemapParser::HandleTag(std::string_view text) {
  // Most tags of a sitemap are none of the three that matter here; their names are
  // told apart from those three without being read whole.
  const std::string_view named = SkipSpace(text);
  if (!inObject) {
    if (TagNameIs(named, "object")) {
      inObject = true;
      objectMarker.clear();
      objectValue.clear();
      localValueSet = false;
    }
  } else if (TagNameIs(named, "/object")) {
    inObject = false;
    if (mode == SITEMAP_MERGE && objectMarker == kMergeName && mergeList != nullptr) {
      mergeList->push_back(objectValue);
    }
  } else if (TagNameIs(named, "param")) {
    HandleParamTag(named.substr(std::string_view("param").size()));
  }
}

void CSitemapParser::HandleParamTag(std::string_view attributes) {
  if (mode == SITEMAP_COUNT) {
    CountLocalParam(attributes);
  } else {
    // One PARAM_INFO serves every param tag, so its strings keep their capacity
    // from one tag to the next instead of being allocated for each.
    ParseParamInto(attributes, scratchParam);
    HandleMergeParam(scratchParam);
  }
}

void CSitemapParser::HandleMergeParam(const PARAM_INFO& param) {
  if (mode == SITEMAP_MERGE && param.name == kMergeName && objectMarker.empty()) {
    ++entryCount;
    objectMarker = kMergeName;
    objectValue = param.value;
  }
}

void CSitemapParser::CountLocalParam(std::string_view attributes) {
  // Once the object has a Local value no later param of it can count: those are
  // not read at all.
  if (localValueSet) return;
  LocalParamSink sink;
  WalkParamAttributes(attributes, sink);
  if (!sink.IsLocal()) return;
  // An object counts again while its Local value is still empty, so an empty
  // first Local followed by a real one counts twice.
  ++entryCount;
  localValueSet = !sink.valueEmpty;
}

CSitemapParser::PARAM_INFO CSitemapParser::ParseParam(std::string_view text) {
  PARAM_INFO param;
  ParseParamInto(text, param);
  return param;
}

void CSitemapParser::ParseParamInto(std::string_view text, PARAM_INFO& param) {
  param.name.clear();
  param.value.clear();
  CopyingSink sink{param};
  WalkParamAttributes(text, sink);
}
