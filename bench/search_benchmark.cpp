// Whole searches through the exported class over a large help file: ranking, result
// assembly and a summary for every hit included. Reports the time per result.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chmsearch.h"
#include "large_help_file.h"
#include "platform/wide_string.h"

namespace {

void Search(benchmark::State& state, const std::u16string& query, uint32_t flags) {
  CCHMSearch search;
  CHM_PATH_INFO path{platform::Utf8ToUtf16(bench::LargeHelpFile().string())};
  CHM_INFO info;
  if (!search.SetSearchCHMSet(path, &info)) {
    state.SkipWithError("cannot open the large help file");
    return;
  }
  double results = 0;
  for (auto _ : state) {
    std::vector<RESULTS_SET> hits;
    SEARCH_ATTRIBUTES request;
    request.queryText = query;
    request.flags = flags;
    search.Search(request, hits);
    results += static_cast<double>(hits.size());
    benchmark::DoNotOptimize(hits);
  }
  state.counters["results"] = benchmark::Counter(results / static_cast<double>(state.iterations()));
  state.counters["time_per_result"] =
      benchmark::Counter(results, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Thousands of hits: a prefix shared by a few hundred index words.
void BM_SearchPrefixThousands(benchmark::State& state) { Search(state, u"proga", SEARCH_PREFIX_MATCH); }
// Every topic of the file.
void BM_SearchCommonWord(benchmark::State& state) { Search(state, u"common", 0); }
// A handful of hits, as most searches are.
void BM_SearchRareWord(benchmark::State& state) { Search(state, u"progaaab", 0); }

}  // namespace

BENCHMARK(BM_SearchPrefixThousands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCommonWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRareWord)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
