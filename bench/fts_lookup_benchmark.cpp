// Index lookups in a large help file: how many topics a lookup delivers per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "api/chmsearch.h"
#include "chmfile.h"
#include "large_help_file.h"
#include "platform/wide_string.h"
#include "ranking/topic_info_arr.h"

namespace {

void Lookup(benchmark::State& state, const std::u16string& keyword, uint32_t flags) {
  CHMFile file;
  if (!file.Open(platform::Utf8ToUtf16(bench::LargeHelpFile().string()))) {
    state.SkipWithError("cannot open the large help file");
    return;
  }
  int64_t topics = 0;
  for (auto _ : state) {
    CSRTopicInfoArr set;
    file.SearchIndex(keyword, set, 0, 1, flags);
    topics += set.GetCount();
    benchmark::DoNotOptimize(set);
  }
  state.counters["topics"] = benchmark::Counter(static_cast<double>(topics) / static_cast<double>(state.iterations()));
  state.counters["topics_per_second"] = benchmark::Counter(static_cast<double>(topics), benchmark::Counter::kIsRate);
}

// Every topic of the file, through 500 words spread over many leaves.
void BM_PrefixLookup(benchmark::State& state) { Lookup(state, u"prog", SEARCH_PREFIX_MATCH); }
// One word in every topic: a single location list of 20,000 entries.
void BM_WholeWordLookup(benchmark::State& state) { Lookup(state, u"common", 0); }
// One word in forty topics.
void BM_RareWordLookup(benchmark::State& state) { Lookup(state, u"progaaab", 0); }

}  // namespace

BENCHMARK(BM_PrefixLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeWordLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareWordLookup)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
