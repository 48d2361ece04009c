// CSRTopicInfoArr: the search result (SR) topics of one CHM file, an array of
// CSRTopicInfo.
//
// The topic set of one CHM file's search: every topic in which any keyword record
// of the query occurs, kept in ascending order of path (compared case-insensitively,
// A-Z only), no two with equal paths.
//
// Lookups by path use the order (binary search) as long as it holds. SetAt can
// give an element a path that breaks it; from then on lookups fall back to a
// linear scan from the first element, which gives the same answers.
//
// The index reader adds topics in topic-number order, which is rarely path order
// ("t10.htm" sorts before "t2.htm"): inserting each one in place would move the
// elements after it every time. New topics of RecordKeywordOccurrences wait in
// a side list instead and are merged in, all at once, by the next operation that
// looks at the set, which then sees exactly what one insertion at a time gives.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "ranking/path_slots.h"
#include "ranking/topic_info.h"

class CSRTopicInfoArr {
 public:
  int32_t GetCount() const;

  // Index of the first element whose path equals `path` case-insensitively. False
  // for an empty path or an empty set.
  bool FindByPath(const std::u16string& path, int32_t& index) const;
  // FindByPath, then a copy of the element into `topic`.
  bool Lookup(const std::u16string& path, CSRTopicInfo& topic) const;
  // False for an index outside 0 .. GetCount() - 1.
  bool GetAt(int32_t index, CSRTopicInfo& topic) const;
  bool SetAt(int32_t index, const CSRTopicInfo& topic);
  // Replaces the element with the same path in place, or inserts a copy before
  // the first element whose path is not less.
  bool AddOrReplace(const CSRTopicInfo& topic);
  // Replaces the contents of `occurrences` with the element's.
  void GetOccurrences(int32_t index, std::vector<KEYWORD_OCC_INFO>& occurrences) const;

  // Whether RecordKeywordOccurrences keeps the word positions or only counts them.
  // A prefix that matches a common beginning enters hundreds of thousands of
  // positions that a ranker of one word group never reads (CSRRanker::
  // ReadsPositions). On by default.
  void KeepPositions(bool keep) { keepPositions = keep; }

  // Gives up the order by path, for a caller that needs it only among the few
  // elements it picks and orders those itself: the waiting topics then join the
  // set in the order they were recorded, sparing the sort of every path. Lookups
  // scan from then on, as after an out-of-order SetAt, so it belongs after the
  // recording.
  void ForgoPathOrder() { orderedByPath = false; }
  bool OrderedByPath() const { return orderedByPath; }

  void SetTopicTotal(int32_t total) { topicTotal = total; }
  int32_t GetTopicTotal() const { return topicTotal; }
  void Clear();

  // What the index reader does with one topic of one location list, for keyword
  // record `keywordIndex` of `keywordCount`: the topic (found by path, or added)
  // takes `title` and `path`, its occurrences are padded to `keywordCount`
  // entries, and record `keywordIndex` gains the locations: 1 each, 8 each for a
  // title word, at positions that are the running 16-bit sums of `deltas`. A topic
  // with an empty title or path, or a keyword index outside the count, is ignored.
  void RecordKeywordOccurrences(const std::u16string& title, const std::u16string& path,
                                int32_t keywordIndex, int32_t keywordCount, bool titleWord,
                                std::span<const uint16_t> deltas);
  // The same, for a reader that knows each topic by its number in the file's
  // topic table: `topicNumber` must come with the same title and path every time
  // while the set is filled. A prefix leads to the same topic through many words;
  // met again under its number, the topic is found without comparing paths.
  void RecordKeywordOccurrences(uint64_t topicNumber, const std::u16string& title, const std::u16string& path,
                                int32_t keywordIndex, int32_t keywordCount, bool titleWord,
                                std::span<const uint16_t> deltas);

  // The same, for strings the set may take as they are: the caller's are left
  // moved from when the topic is new.
  void RecordKeywordOccurrences(uint64_t topicNumber, std::u16string&& title, std::u16string&& path,
                                int32_t keywordIndex, int32_t keywordCount, bool titleWord,
                                std::span<const uint16_t> deltas);
  // The recording above without the strings, for a topic the set knows by its
  // number (it came with those strings before). False, recording nothing, when
  // the number is not known: then the strings are needed.
  bool RecordKnownTopic(uint64_t topicNumber, int32_t keywordIndex, int32_t keywordCount, bool titleWord,
                        std::span<const uint16_t> deltas);

  // In a deque, so that the topics recorded while the set waits to be merged join
  // it without being moved when nothing stands in the set before them.
  const std::deque<CSRTopicInfo>& Topics() const;
  // The elements, for passes that change them where they stand. Such a pass must
  // leave every path as it is: the order and lookups rely on it.
  // A plain pair of iterators for range-for: it lets a pass change elements but not
  // add or remove any.
  class ElementRange {
   public:
    using iterator = std::deque<CSRTopicInfo>::iterator;
    ElementRange(iterator first, iterator last) : first_(first), last_(last) {}
    iterator begin() const { return first_; }
    iterator end() const { return last_; }

   private:
    iterator first_;
    iterator last_;
  };
  ElementRange Elements();

 private:
  // The element RecordKeywordOccurrences updates: found by path, or a fresh one
  // (waiting to be merged while the order holds).
  // `waitingSlot` is set to the element's place in `waiting`, or to kNotWaiting.
  CSRTopicInfo& TopicToRecord(const std::u16string& path, size_t& waitingSlot);
  // The element a recording under `topicNumber` updates: the waiting one the number
  // gave its strings last (`remembered`), else the one TopicToRecord finds or adds
  // for `path`, remembered under the number from now on; the caller then gives it
  // its strings.
  CSRTopicInfo& NumberedTopic(uint64_t topicNumber, const std::u16string& path, bool& remembered);
  // The waiting element whose strings topic number `topicNumber` gave last, if any.
  CSRTopicInfo* RememberedTopic(uint64_t topicNumber);
  void Remember(uint64_t topicNumber, size_t waitingSlot);
  // Gives `topic` the strings and adds the occurrences; the common part of every
  // RecordKeywordOccurrences.
  static void TakeStrings(CSRTopicInfo& topic, const std::u16string& title, const std::u16string& path);
  static void TakeStrings(CSRTopicInfo& topic, std::u16string&& title, std::u16string&& path);
  void AddOccurrences(CSRTopicInfo& topic, int32_t keywordIndex, int32_t keywordCount, bool titleWord,
                      std::span<const uint16_t> deltas) const;
  // Merges the waiting topics into `topics`: in path order while the set keeps
  // it, else appended as they came (AppendWaiting).
  void Settle() const;
  void AppendWaiting() const;
  // Where an element with `path` is or would be inserted; `found` tells which.
  size_t Position(const std::u16string& path, bool& found) const;
  bool IndexInRange(int32_t index) const;

  // Kept sorted; `mutable` so that reading operations can merge waiting topics.
  mutable std::deque<CSRTopicInfo> topics;
  int32_t topicTotal = 0;
  // Topics recorded since the last merge, none of them in `topics`, no two with
  // paths equal ignoring case; found through `waitingSlots`.
  // A deque, so that topics stay where they are while more arrive.
  mutable std::deque<CSRTopicInfo> waiting;
  mutable PathSlots waitingSlots;
  // Topic number -> its waiting slot + 1 (0: none), for numbers below
  // kRememberedNumbers; and for each waiting element, the number + 1 of the
  // recording that gave it its strings last (0: a recording without a number). A
  // slot counts only while both agree, so a merge, or another recording of the
  // same path, makes the number go through the path again.
  static constexpr uint64_t kRememberedNumbers = uint64_t{1} << 20;
  static constexpr size_t kNotWaiting = static_cast<size_t>(-1);
  std::vector<uint32_t> slotOfNumber;
  mutable std::vector<uint64_t> numberOfSlot;
  // False once SetAt has broken the order by path, or ForgoPathOrder gave it up.
  bool orderedByPath = true;
  bool keepPositions = true;
};
