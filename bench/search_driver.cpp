// The benchmark's driver of our side: whole searches as a host runs them, timed one
// by one in a process that lives for many searches.
//
//   bench_search_driver [--keep-file-facts] HELP.chm
//
// Sets the help set once, as the library's hosts do, prints {"ready":...}, then
// answers one JSON request per line of standard input with one JSON line:
//   {"query": "canvas", "flags": 1, "reps": 7, "mode": "top", "top": 20, "floor": true}
//   -> {"ms": [...], "hits": 855, "returned": 20, "summarised": 20,
//       "floor_ms": 12.3, "floor_pages": 20, "maxrss_kb": 41234}
// "mode" says how much of a search runs:
//   "top"  the best "top" hits with their summaries and the count of all hits, as the
//          tool on a terminal and the viewer search (CHMParser::SearchTop);
//   "all"  every hit summarised, as CCHMSearch::Search gives them;
//   "none" the search of "top" (0: of "all") stopped where the summaries would
//          begin: index lookups, ranking and result assembly, the part no summary
//          stage can take away.
// "ms" holds the wall time of each call, "hits" the number of all hits ("none" of
// "top": the number returned, since the search ends before it counts), "returned"
// and "summarised" how many came back and how many of those have a summary.
// "floor_ms" is the page-read floor of the hits returned: their pages found by one
// directory listing per file and decompressed once each, in storage order, through
// one chmlib handle with a 128-block cache, which is the least any summary stage
// can cost; "floor_pages" is how many it read. "maxrss_kb" is the process's peak
// resident size so far, so a fresh driver gives the peak of what it was asked.
//
// With --keep-file-facts the engine keeps each file's container verdict, topic
// count, topic tables and the body text of the pages it summarised between
// searches, as the viewer has it; without, every search starts from nothing, as
// CCHMSearch does.
//
// Timing here rather than around a process per query keeps process start and the
// discovery of the help set out of the numbers, as they are for a host.
#include <chm_lib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "api/chmsearch_impl.h"
#include "chmsearch.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBlocksCached = 128;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The peak resident size of this program's own memory: VmHWM of /proc/self/status.
// getrusage's ru_maxrss would not do: Linux carries the high-water mark of the
// process image replaced by exec into it, so a driver started from a large Python
// process reported the Python process's size.
long PeakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// «mk:@MSITStore:/a/b.chm::/x/y.htm» gives «/a/b.chm» and «/x/y.htm».
bool SplitTopicUrl(const std::string& url, std::string& chmPath, std::string& topicPath) {
  const std::string scheme = "mk:@MSITStore:";
  const size_t separator = url.rfind("::");
  if (url.rfind(scheme, 0) != 0 || separator == std::string::npos || separator < scheme.size()) return false;
  chmPath = url.substr(scheme.size(), separator - scheme.size());
  topicPath = url.substr(separator + 2);
  return true;
}

// chmlib's resolver compares names ignoring the case of A-Z only.
std::string FoldedName(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// The pages wanted from one file, by folded name, until the listing finds them.
struct ListingSearch {
  std::unordered_set<std::string> wanted;
  std::vector<chmUnitInfo> found;
};

int TakeWantedPage(chmFile*, chmUnitInfo* unit, void* context) {
  auto& search = *static_cast<ListingSearch*>(context);
  if (search.wanted.erase(FoldedName(unit->path)) != 0) search.found.push_back(*unit);
  return CHM_ENUMERATOR_CONTINUE;
}

// chmlib's listing starts at the directory chunk the header names as the first,
// and some compilers name a later one (lcl.chm's first pages are not listed); the
// pages it passed over are resolved one by one, so that the floor reads every page.
void ResolveUnlisted(chmFile* file, const std::vector<std::string>& pages, ListingSearch& search) {
  for (const std::string& page : pages) {
    if (search.wanted.erase(FoldedName(page)) == 0) continue;
    chmUnitInfo unit{};
    if (chm_resolve_object(file, page.c_str(), &unit) == CHM_RESOLVE_SUCCESS) search.found.push_back(unit);
  }
}

// Reads every hit's page once: each file opened once with the cache our engine
// gives chmlib, its directory listed once to find the pages, and the pages read in
// the order they are stored, so that each compressed block is decompressed as few
// times as chmlib allows.
double PageReadFloorMilliseconds(const std::vector<RESULTS_SET>& hits, size_t& pagesRead) {
  std::map<std::string, std::vector<std::string>> pagesByFile;
  for (const RESULTS_SET& hit : hits) {
    std::string chmPath;
    std::string topicPath;
    if (SplitTopicUrl(platform::Utf16ToUtf8(hit.url), chmPath, topicPath)) pagesByFile[chmPath].push_back(topicPath);
  }
  pagesRead = 0;
  const Clock::time_point start = Clock::now();
  std::vector<unsigned char> buffer;
  for (const auto& [chmPath, pages] : pagesByFile) {
    chmFile* file = chm_open(chmPath.c_str());
    if (file == nullptr) continue;
    chm_set_param(file, CHM_PARAM_MAX_BLOCKS_CACHED, kBlocksCached);
    ListingSearch search;
    for (const std::string& page : pages) search.wanted.insert(FoldedName(page));
    chm_enumerate(file, CHM_ENUMERATE_ALL, TakeWantedPage, &search);
    if (!search.wanted.empty()) ResolveUnlisted(file, pages, search);
    std::sort(search.found.begin(), search.found.end(), [](const chmUnitInfo& left, const chmUnitInfo& right) {
      return left.space != right.space ? left.space < right.space : left.start < right.start;
    });
    for (chmUnitInfo& unit : search.found) {
      buffer.resize(static_cast<size_t>(unit.length));
      chm_retrieve_object(file, &unit, buffer.data(), 0, static_cast<LONGINT64>(unit.length));
    }
    pagesRead += search.found.size();
    chm_close(file);
  }
  return MillisecondsSince(start);
}

// Thrown by the progress observer when the engine is about to cut summaries, so a
// "none" search ends there with its hits ranked and placed.
struct SummariesReached {};

// One search in the requested mode; returns the number of all hits.
size_t RunOnce(CHMParser& engine, const SEARCH_ATTRIBUTES& attributes, const std::string& mode, size_t top,
               std::vector<RESULTS_SET>& hits) {
  hits.clear();
  if (mode == "top") {
    size_t total = 0;
    engine.SearchTop(attributes, top, hits, total);
    return total;
  }
  if (mode == "all") {
    engine.Search(attributes, hits);
    return hits.size();
  }
  if (mode != "none") throw std::invalid_argument("unknown mode " + mode);
  engine.SetProgressObserver([](const CHMParser::SearchProgress& progress) {
    if (progress.summarizing) throw SummariesReached{};
  });
  try {
    size_t total = 0;
    if (top != 0) {
      engine.SearchTop(attributes, top, hits, total);
    } else {
      engine.Search(attributes, hits);
    }
  } catch (const SummariesReached&) {
  }
  engine.SetProgressObserver(nullptr);
  return hits.size();
}

nlohmann::json Answer(CHMParser& engine, const nlohmann::json& request) {
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = platform::Utf8ToUtf16(request.at("query").get<std::string>());
  attributes.flags = request.value("flags", 0u);
  const int repetitions = request.value("reps", 1);
  const std::string mode = request.value("mode", std::string("all"));
  const size_t top = request.value("top", size_t{20});
  nlohmann::json times = nlohmann::json::array();
  std::vector<RESULTS_SET> hits;
  size_t total = 0;
  for (int i = 0; i < repetitions; ++i) {
    const Clock::time_point start = Clock::now();
    total = RunOnce(engine, attributes, mode, top, hits);
    times.push_back(MillisecondsSince(start));
  }
  const auto summarised = std::count_if(hits.begin(), hits.end(), [](const RESULTS_SET& hit) {
    return !hit.summary.empty();
  });
  nlohmann::json answer = {{"ms", times}, {"hits", total}, {"returned", hits.size()}, {"summarised", summarised}};
  if (request.value("floor", false)) {
    size_t pagesRead = 0;
    answer["floor_ms"] = PageReadFloorMilliseconds(hits, pagesRead);
    answer["floor_pages"] = pagesRead;
  }
  answer["maxrss_kb"] = PeakResidentKilobytes();
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  const bool keepFileFacts = argc == 3 && std::string(argv[1]) == "--keep-file-facts";
  if (argc != 2 && !keepFileFacts) {
    std::cerr << "usage: bench_search_driver [--keep-file-facts] HELP.chm < requests\n";
    return 2;
  }
  const char* helpFile = argv[argc - 1];
  // The host's own setup: the help set and the synonym list of its language.
  CCHMSearchImpl host;
  host.Engine().KeepFileFacts(keepFileFacts);
  CHM_INFO info;
  if (!host.ChooseHelpSet(platform::Utf8ToUtf16(helpFile), info)) {
    std::cerr << "bench_search_driver: " << helpFile << ": cannot be searched\n";
    return 2;
  }
  std::cout << nlohmann::json{{"ready", true}, {"maxrss_kb", PeakResidentKilobytes()}}.dump() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    nlohmann::json answer;
    try {
      answer = Answer(host.Engine(), nlohmann::json::parse(line));
    } catch (const std::exception& error) {
      answer = {{"error", error.what()}};
    }
    std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  }
  return 0;
}
