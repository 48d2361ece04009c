#include "ranking/phrase_matcher.h"

#include <cstddef>
#include <vector>

#include "query/keyword_info_arr.h"
#include "ranking/position_runs.h"
#include "ranking/topic_info_arr.h"

namespace {

constexpr int32_t kPhraseWordLimit = CSQKeywordInfoArr::kMaxPhraseWords;

// The phrase being matched while one topic's records are walked.
struct CurrentPhrase {
  int32_t phraseIndex = -1;
  int32_t groupIndex = -1;
  // The record of the phrase's first word, which carries the running result.
  int32_t firstRecord = -1;
  // Some word of the phrase has no occurrence in the topic.
  bool failed = false;

  bool IsActive() const { return phraseIndex != -1 || firstRecord != -1; }
};

void FinishPhrase(CurrentPhrase& phrase, CSRTopicInfo& topic, bool mapPositions) {
  if (phrase.firstRecord == -1) return;
  KEYWORD_OCC_INFO& first = topic.occurrences[static_cast<size_t>(phrase.firstRecord)];
  if (mapPositions) topic.RecordPositions(first.positions, static_cast<uint32_t>(phrase.groupIndex));
  // The count stays: it is the number of matches the group counting adds up.
  first.positions.clear();
}

// Narrows the phrase's surviving runs to those that `next` (word `wordInPhrase`
// of the phrase) extends by one position.
void ExtendPhrase(CurrentPhrase& phrase, KEYWORD_OCC_INFO& first, KEYWORD_OCC_INFO& next,
                  int32_t wordInPhrase) {
  if (first.count == 0 || next.count == 0) {
    first.count = 0;
    first.positions.clear();
    phrase.failed = true;
  }
  if (!phrase.failed) {
    const auto runLength = static_cast<size_t>(wordInPhrase) + 1;
    KeepRuns(first.positions, next.positions, runLength);
    first.count = static_cast<int32_t>(first.positions.size() / runLength);
  }
  next.count = 0;
  next.positions.clear();
}

void MatchPhrasesOfTopic(const CSQKeywordInfoArr& query, CSRTopicInfo& topic, bool mapPositions) {
  CurrentPhrase phrase;
  const auto recordCount = static_cast<int32_t>(topic.occurrences.size());
  int32_t k = 0;
  while (k < recordCount) {
    int32_t group = -1;
    int32_t code = -1;
    query.GetKeywordInfo(k, group, code);
    if (code < 0 || group < 0) {
      ++k;
      continue;
    }
    if (code % kPhraseWordLimit == 0 || !phrase.IsActive()) {
      FinishPhrase(phrase, topic, mapPositions);
      phrase = CurrentPhrase{code / kPhraseWordLimit, group, k, false};
      ++k;
      continue;
    }
    if (code / kPhraseWordLimit != phrase.phraseIndex) {
      // A continuation of some other phrase: dropped without entering positions,
      // and taken up again as the start of a phrase.
      phrase = CurrentPhrase{};
      continue;
    }
    ExtendPhrase(phrase, topic.occurrences[static_cast<size_t>(phrase.firstRecord)],
                 topic.occurrences[static_cast<size_t>(k)], code % kPhraseWordLimit);
    ++k;
  }
  FinishPhrase(phrase, topic, mapPositions);
}

}  // namespace

void FindPhraseMatches(const CSQKeywordInfoArr& query, CSRTopicInfoArr& topics, bool mapPositions) {
  for (CSRTopicInfo& topic : topics.Elements()) MatchPhrasesOfTopic(query, topic, mapPositions);
}
