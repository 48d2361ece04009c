#include "ranking/topic_info_arr.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/wide_string.h"

namespace {

constexpr int32_t kTitleWordWeight = 8;

bool PathLess(const CSRTopicInfo& topic, const std::u16string& path) {
  return platform::CompareNoCase(topic.path, path) < 0;
}

// Sorts (key, slot) pairs by key. The keys are written out once with each code
// unit as two bytes, high byte first: comparing those bytes with memcmp orders
// them as comparing the code units does, and far faster on paths that share long
// beginnings. Topics often arrive in path order already (when the help compiler
// numbered them so): then there is nothing to sort.
void SortByKey(std::vector<std::pair<const std::u16string*, size_t>>& order) {
  size_t total = 0;
  for (const auto& entry : order) total += entry.first->size() * 2;
  std::string bytes(total, '\0');
  std::vector<std::string_view> keys;
  keys.reserve(order.size());
  // Written through a plain pointer from a plain source: stores into a std::string
  // would make the compiler reload both strings' data at every byte.
  char* const out = bytes.data();
  size_t at = 0;
  for (const auto& entry : order) {
    const char16_t* const path = entry.first->data();
    const size_t length = entry.first->size();
    for (size_t i = 0; i < length; ++i) {
      const char16_t c = platform::ToLowerAscii(path[i]);
      out[at + 2 * i] = static_cast<char>(c >> 8);
      out[at + 2 * i + 1] = static_cast<char>(c & 0xFF);
    }
    keys.emplace_back(out + at, 2 * length);
    at += 2 * length;
  }
  const auto less = [&](size_t a, size_t b) { return keys[a] < keys[b]; };
  std::vector<size_t> positions(order.size());
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
  if (std::is_sorted(positions.begin(), positions.end(), less)) return;
  std::sort(positions.begin(), positions.end(), less);
  std::vector<std::pair<const std::u16string*, size_t>> sorted;
  sorted.reserve(order.size());
  for (const size_t position : positions) sorted.push_back(order[position]);
  order = std::move(sorted);
}

}  // namespace

void CSRTopicInfoArr::Settle() const {
  if (waiting.empty()) return;
  if (!orderedByPath) {
    AppendWaiting();
    return;
  }
  // The waiting topics are ordered through their paths lower-cased, and the topics
  // themselves move only once, to their place. No two waiting paths are equal
  // ignoring case, so no order among equals is left to the sort.
  std::vector<std::pair<const std::u16string*, size_t>> order(waiting.size());
  for (size_t slot = 0; slot < waiting.size(); ++slot) order[slot] = {&waiting[slot].path, slot};
  SortByKey(order);
  std::deque<CSRTopicInfo> merged;
  size_t kept = 0;
  for (const auto& [key, slot] : order) {
    while (kept < topics.size() && platform::CompareNoCase(topics[kept].path, *key) <= 0) {
      merged.push_back(std::move(topics[kept++]));
    }
    merged.push_back(std::move(waiting[slot]));
  }
  while (kept < topics.size()) merged.push_back(std::move(topics[kept++]));
  topics = std::move(merged);
  waiting.clear();
  waitingSlots.Clear();
  numberOfSlot.clear();
}

void CSRTopicInfoArr::AppendWaiting() const {
  if (topics.empty()) {
    topics.swap(waiting);
  } else {
    for (CSRTopicInfo& topic : waiting) topics.push_back(std::move(topic));
  }
  waiting.clear();
  waitingSlots.Clear();
  numberOfSlot.clear();
}

const std::deque<CSRTopicInfo>& CSRTopicInfoArr::Topics() const {
  Settle();
  return topics;
}

CSRTopicInfoArr::ElementRange CSRTopicInfoArr::Elements() {
  Settle();
  return {topics.begin(), topics.end()};
}

int32_t CSRTopicInfoArr::GetCount() const {
  Settle();
  return static_cast<int32_t>(topics.size());
}

CSRTopicInfo& CSRTopicInfoArr::TopicToRecord(const std::u16string& path, size_t& waitingSlot) {
  waitingSlot = kNotWaiting;
  if (!orderedByPath) Settle();
  bool found = false;
  const size_t at = Position(path, found);
  if (found) return topics[at];
  if (!orderedByPath) {
    return *topics.insert(topics.begin() + static_cast<std::ptrdiff_t>(at), CSRTopicInfo{});
  }
  const size_t slot =
      waitingSlots.FindOrAdd(path, waiting.size(), [this](size_t s) -> std::u16string_view { return waiting[s].path; });
  if (slot == waiting.size()) {
    // The caller gives the new topic its path before anything looks it up again.
    waiting.emplace_back();
    numberOfSlot.push_back(0);
  }
  waitingSlot = slot;
  return waiting[slot];
}

CSRTopicInfo* CSRTopicInfoArr::RememberedTopic(uint64_t topicNumber) {
  if (topicNumber >= slotOfNumber.size() || slotOfNumber[topicNumber] == 0) return nullptr;
  const size_t slot = slotOfNumber[topicNumber] - 1;
  if (slot >= waiting.size() || numberOfSlot[slot] != topicNumber + 1) return nullptr;
  return &waiting[slot];
}

void CSRTopicInfoArr::Remember(uint64_t topicNumber, size_t waitingSlot) {
  if (waitingSlot == kNotWaiting || topicNumber >= kRememberedNumbers) return;
  if (topicNumber >= slotOfNumber.size()) slotOfNumber.resize(topicNumber + 1, 0);
  slotOfNumber[topicNumber] = static_cast<uint32_t>(waitingSlot + 1);
  numberOfSlot[waitingSlot] = topicNumber + 1;
}

bool CSRTopicInfoArr::IndexInRange(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < topics.size();
}

size_t CSRTopicInfoArr::Position(const std::u16string& path, bool& found) const {
  if (orderedByPath) {
    const auto at = std::lower_bound(topics.begin(), topics.end(), path, PathLess);
    found = at != topics.end() && platform::EqualsNoCase(at->path, path);
    return static_cast<size_t>(at - topics.begin());
  }
  for (size_t i = 0; i < topics.size(); ++i) {
    if (platform::EqualsNoCase(topics[i].path, path)) {
      found = true;
      return i;
    }
  }
  found = false;
  for (size_t i = 0; i < topics.size(); ++i) {
    if (platform::CompareNoCase(topics[i].path, path) >= 0) return i;
  }
  return topics.size();
}

bool CSRTopicInfoArr::FindByPath(const std::u16string& path, int32_t& index) const {
  Settle();
  if (topics.empty() || path.empty()) return false;
  bool found = false;
  const size_t at = Position(path, found);
  if (found) index = static_cast<int32_t>(at);
  return found;
}

bool CSRTopicInfoArr::Lookup(const std::u16string& path, CSRTopicInfo& topic) const {
  int32_t index = 0;
  if (!FindByPath(path, index)) return false;
  topic = topics[static_cast<size_t>(index)];
  return true;
}

bool CSRTopicInfoArr::GetAt(int32_t index, CSRTopicInfo& topic) const {
  Settle();
  if (!IndexInRange(index)) return false;
  topic = topics[static_cast<size_t>(index)];
  return true;
}

bool CSRTopicInfoArr::SetAt(int32_t index, const CSRTopicInfo& topic) {
  Settle();
  if (!IndexInRange(index)) return false;
  const auto at = static_cast<size_t>(index);
  const bool samePath = platform::EqualsNoCase(topics[at].path, topic.path);
  topics[at] = topic;
  if (!samePath) orderedByPath = false;
  return true;
}

bool CSRTopicInfoArr::AddOrReplace(const CSRTopicInfo& topic) {
  Settle();
  bool found = false;
  const size_t at = Position(topic.path, found);
  // An empty path is never "found", as FindByPath says, so it is inserted.
  if (found && !topic.path.empty()) {
    topics[at] = topic;
  } else {
    topics.insert(topics.begin() + static_cast<std::ptrdiff_t>(at), topic);
  }
  return true;
}

void CSRTopicInfoArr::GetOccurrences(int32_t index, std::vector<KEYWORD_OCC_INFO>& occurrences) const {
  Settle();
  occurrences.clear();
  if (!IndexInRange(index)) return;
  occurrences = topics[static_cast<size_t>(index)].occurrences;
}

void CSRTopicInfoArr::Clear() {
  Settle();
  for (CSRTopicInfo& topic : topics) topic.occurrences.clear();
  topics.clear();
  orderedByPath = true;
}

void CSRTopicInfoArr::RecordKeywordOccurrences(const std::u16string& title, const std::u16string& path,
                                               int32_t keywordIndex, int32_t keywordCount, bool titleWord,
                                               std::span<const uint16_t> deltas) {
  if (title.empty() || path.empty()) return;
  if (keywordIndex < 0 || keywordIndex >= keywordCount) return;
  // Updated in place: the same as copying the element out, changing it and
  // putting it back, without copying its positions for every list.
  size_t waitingSlot = kNotWaiting;
  CSRTopicInfo& topic = TopicToRecord(path, waitingSlot);
  TakeStrings(topic, title, path);
  // These strings are no topic number's any more.
  if (waitingSlot != kNotWaiting) numberOfSlot[waitingSlot] = 0;
  AddOccurrences(topic, keywordIndex, keywordCount, titleWord, deltas);
}

void CSRTopicInfoArr::RecordKeywordOccurrences(uint64_t topicNumber, const std::u16string& title,
                                               const std::u16string& path, int32_t keywordIndex,
                                               int32_t keywordCount, bool titleWord,
                                               std::span<const uint16_t> deltas) {
  if (title.empty() || path.empty() || keywordIndex < 0 || keywordIndex >= keywordCount) return;
  bool remembered = false;
  CSRTopicInfo& topic = NumberedTopic(topicNumber, path, remembered);
  if (!remembered) TakeStrings(topic, title, path);
  AddOccurrences(topic, keywordIndex, keywordCount, titleWord, deltas);
}

void CSRTopicInfoArr::RecordKeywordOccurrences(uint64_t topicNumber, std::u16string&& title, std::u16string&& path,
                                               int32_t keywordIndex, int32_t keywordCount, bool titleWord,
                                               std::span<const uint16_t> deltas) {
  if (title.empty() || path.empty() || keywordIndex < 0 || keywordIndex >= keywordCount) return;
  bool remembered = false;
  CSRTopicInfo& topic = NumberedTopic(topicNumber, path, remembered);
  if (!remembered) TakeStrings(topic, std::move(title), std::move(path));
  AddOccurrences(topic, keywordIndex, keywordCount, titleWord, deltas);
}

CSRTopicInfo& CSRTopicInfoArr::NumberedTopic(uint64_t topicNumber, const std::u16string& path, bool& remembered) {
  if (CSRTopicInfo* known = RememberedTopic(topicNumber)) {
    remembered = true;
    return *known;
  }
  remembered = false;
  size_t waitingSlot = kNotWaiting;
  CSRTopicInfo& topic = TopicToRecord(path, waitingSlot);
  Remember(topicNumber, waitingSlot);
  return topic;
}

bool CSRTopicInfoArr::RecordKnownTopic(uint64_t topicNumber, int32_t keywordIndex, int32_t keywordCount,
                                       bool titleWord, std::span<const uint16_t> deltas) {
  CSRTopicInfo* topic = RememberedTopic(topicNumber);
  if (topic == nullptr) return false;
  // A number is remembered only for a topic recorded with strings, whose
  // recording then checked the keyword index as this one does.
  if (keywordIndex >= 0 && keywordIndex < keywordCount) {
    AddOccurrences(*topic, keywordIndex, keywordCount, titleWord, deltas);
  }
  return true;
}

void CSRTopicInfoArr::TakeStrings(CSRTopicInfo& topic, std::u16string&& title, std::u16string&& path) {
  if (topic.title != title) topic.title = std::move(title);
  if (topic.path != path) topic.path = std::move(path);
}

void CSRTopicInfoArr::TakeStrings(CSRTopicInfo& topic, const std::u16string& title, const std::u16string& path) {
  // Usually the strings the element holds already; assigning equal strings would
  // cost a copy each.
  if (topic.title != title) topic.title = title;
  if (topic.path != path) topic.path = path;
}

void CSRTopicInfoArr::AddOccurrences(CSRTopicInfo& topic, int32_t keywordIndex, int32_t keywordCount,
                                     bool titleWord, std::span<const uint16_t> deltas) const {
  if (topic.occurrences.size() < static_cast<size_t>(keywordCount)) {
    topic.occurrences.resize(static_cast<size_t>(keywordCount));
  }
  KEYWORD_OCC_INFO& occurrence = topic.occurrences[static_cast<size_t>(keywordIndex)];
  const uint32_t weight = titleWord ? kTitleWordWeight : 1;
  // 32-bit arithmetic that wraps, as a counter of this width does.
  const uint32_t added = static_cast<uint32_t>(deltas.size()) * weight;
  occurrence.count = static_cast<int32_t>(static_cast<uint32_t>(occurrence.count) + added);
  if (!keepPositions) return;
  uint16_t position = 0;
  occurrence.positions.reserve(occurrence.positions.size() + deltas.size());
  for (const uint16_t delta : deltas) {
    position = static_cast<uint16_t>(position + delta);
    occurrence.positions.push_back(position);
  }
}
