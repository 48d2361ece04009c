// A full-text index of our own for a CHM file whose built-in index is missing,
// empty or does not describe its pages: every word of every topic's page (its
// title's words and its text's words apart, as the built-in index keeps them), with
// the topic numbers of the file's topic table and each word's positions in the
// page. Lookups answer what the built-in index answers for the same keyword and
// flags (whole words, prefixes, stemming, titles only), into the same topic set,
// so evaluation, ranking and summaries are those of every file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CSRTopicInfoArr;
class TopicTables;
struct KeywordSlot;

class OwnIndex {
 public:
  // One word of the index: its topics, each with its positions, and whether it was
  // taken from titles.
  struct Word {
    std::u16string text;
    bool title = false;
    uint32_t firstTopic = 0;  // into topics_
    uint32_t topicCount = 0;
  };
  struct TopicPositions {
    uint32_t topic = 0;
    uint32_t firstPosition = 0;  // into positions_
    uint32_t positionCount = 0;
  };

  OwnIndex() = default;
  OwnIndex(std::vector<Word> words, std::vector<TopicPositions> topics, std::vector<uint32_t> positions,
           uint32_t topicTotal);

  // Adds every topic of every word that `keyword` (folded as the search folds it)
  // matches under `searchFlags` (SEARCH_* bits) to `topicSet`, titles and paths from
  // `tables`. False when no word matched.
  bool Search(const std::u16string& keyword, uint32_t searchFlags, TopicTables& tables, CSRTopicInfoArr& topicSet,
              KeywordSlot slot) const;

  // The words `keyword` matches, by their place in Words().
  std::vector<size_t> Matches(const std::u16string& keyword, uint32_t searchFlags) const;

  const std::vector<Word>& Words() const { return words_; }
  const std::vector<TopicPositions>& Topics() const { return topics_; }
  const std::vector<uint32_t>& Positions() const { return positions_; }
  // How many topics of the topic table the index was built from.
  uint32_t TopicTotal() const { return topicTotal_; }
  bool Empty() const { return words_.empty(); }
  // Bytes it holds, roughly: for bounding what a host keeps.
  size_t Bytes() const;

 private:
  std::vector<Word> words_;  // by text, then body words before title words
  std::vector<TopicPositions> topics_;
  std::vector<uint32_t> positions_;
  uint32_t topicTotal_ = 0;
};

// Collects words topic by topic into an OwnIndex.
class OwnIndexBuilder {
 public:
  // The words of topic `topic`, title words and text words apart.
  void AddTopic(uint32_t topic, const std::vector<std::u16string>& titleWords,
                const std::vector<std::u16string>& bodyWords);
  OwnIndex Finish(uint32_t topicTotal);

 private:
  struct Collected {
    std::vector<uint32_t> topics;
    std::vector<uint32_t> starts;  // where each topic's positions start
    std::vector<uint32_t> positions;
  };
  void AddWords(uint32_t topic, const std::vector<std::u16string>& words, bool title);

  std::vector<std::pair<std::u16string, bool>> keys_;
  std::vector<Collected> collected_;
  // Word and title flag -> its place in collected_.
  std::unordered_map<std::u16string, uint32_t> bodyIds_;
  std::unordered_map<std::u16string, uint32_t> titleIds_;
};
