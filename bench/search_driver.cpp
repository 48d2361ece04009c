// The benchmark's driver of our side: whole searches as a host runs them, timed one
// by one in a process that lives for many searches.
//
//   bench_search_driver HELP.chm
//
// Sets the help set once, prints {"ready":...}, then answers one JSON request per
// line of standard input with one JSON line:
//   {"query": "canvas", "flags": 1, "reps": 7, "floor": true}
//   -> {"ms": [...], "hits": 855, "floor_ms": 12.3, "maxrss_kb": 41234}
// "ms" holds the wall time of each Search call (query parsing, index lookups,
// ranking, result assembly and every summary). "floor_ms" is the time to read the
// pages of the hits once each through one open chmlib handle per file, in storage
// order: the least any summary stage can cost. "maxrss_kb" is the process's peak resident size so
// far, so a fresh driver per query class gives that class's peak memory.
//
// Timing here rather than around a process per query keeps process start and the
// discovery of the help set out of the numbers, as they are for a host.
#include <chm_lib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "chmsearch.h"
#include "platform/wide_string.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long PeakResidentKilobytes() {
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

// Reads every hit's page once, each file opened once and its pages taken in the
// order they are stored, so that each compressed block is decompressed as few times
// as chmlib allows: the least any summary stage can cost.
double PageReadFloorMilliseconds(const std::vector<RESULTS_SET>& hits) {
  std::map<std::string, std::vector<std::string>> pagesByFile;
  for (const RESULTS_SET& hit : hits) {
    std::string chmPath;
    std::string topicPath;
    if (SplitTopicUrl(platform::Utf16ToUtf8(hit.url), chmPath, topicPath)) pagesByFile[chmPath].push_back(topicPath);
  }
  const Clock::time_point start = Clock::now();
  std::vector<unsigned char> buffer;
  for (const auto& [chmPath, pages] : pagesByFile) {
    chmFile* file = chm_open(chmPath.c_str());
    if (file == nullptr) continue;
    std::vector<chmUnitInfo> units;
    for (const std::string& page : pages) {
      chmUnitInfo unit{};
      if (chm_resolve_object(file, page.c_str(), &unit) == CHM_RESOLVE_SUCCESS) units.push_back(unit);
    }
    std::sort(units.begin(), units.end(), [](const chmUnitInfo& left, const chmUnitInfo& right) {
      return left.space != right.space ? left.space < right.space : left.start < right.start;
    });
    for (chmUnitInfo& unit : units) {
      buffer.resize(static_cast<size_t>(unit.length));
      chm_retrieve_object(file, &unit, buffer.data(), 0, static_cast<LONGINT64>(unit.length));
    }
    chm_close(file);
  }
  return MillisecondsSince(start);
}

nlohmann::json Answer(CCHMSearch& search, const nlohmann::json& request) {
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = platform::Utf8ToUtf16(request.at("query").get<std::string>());
  attributes.flags = request.value("flags", 0u);
  const int repetitions = request.value("reps", 1);
  nlohmann::json times = nlohmann::json::array();
  std::vector<RESULTS_SET> hits;
  for (int i = 0; i < repetitions; ++i) {
    hits.clear();
    const Clock::time_point start = Clock::now();
    search.Search(attributes, hits);
    times.push_back(MillisecondsSince(start));
  }
  nlohmann::json answer = {{"ms", times}, {"hits", hits.size()}};
  if (request.value("floor", false)) answer["floor_ms"] = PageReadFloorMilliseconds(hits);
  answer["maxrss_kb"] = PeakResidentKilobytes();
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench_search_driver HELP.chm < requests\n";
    return 2;
  }
  CCHMSearch search;
  CHM_PATH_INFO path{platform::Utf8ToUtf16(argv[1])};
  CHM_INFO info;
  if (!search.SetSearchCHMSet(path, &info)) {
    std::cerr << "bench_search_driver: " << argv[1] << ": cannot be searched\n";
    return 2;
  }
  std::cout << nlohmann::json{{"ready", true}, {"maxrss_kb", PeakResidentKilobytes()}}.dump() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    nlohmann::json answer;
    try {
      answer = Answer(search, nlohmann::json::parse(line));
    } catch (const std::exception& error) {
      answer = {{"error", error.what()}};
    }
    std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  }
  return 0;
}
