// A help viewer in miniature, built against an installed chmsearch: searches a help
// set for one query and prints which library served it and what it found.
//
//   search_host HELP.chm QUERY
//
// Exit status: 0 hits found, 1 none, 2 the help set could not be opened.
#include <chmsearch.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The paths and queries the tests hand over are ASCII.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

int RememberChmsearch(dl_phdr_info* info, size_t, void* found) {
  if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/libchmsearch.so") != nullptr) {
    *static_cast<std::string*>(found) = info->dlpi_name;
    return 1;
  }
  return 0;
}

// The file the dynamic loader took libchmsearch from: proves which tree served us.
std::string LoadedLibraryPath() {
  std::string found;
  dl_iterate_phdr(RememberChmsearch, &found);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: search_host HELP.chm QUERY\n", stderr);
    return 2;
  }
  std::printf("library=%s\n", LoadedLibraryPath().c_str());
  CCHMSearch search;
  CHM_PATH_INFO path{Widen(argv[1])};
  CHM_INFO info;
  if (!search.SetSearchCHMSet(path, &info)) {
    std::puts("set failed");
    return 2;
  }
  SEARCH_ATTRIBUTES request;
  request.queryText = Widen(argv[2]);
  std::vector<RESULTS_SET> results;
  search.Search(request, results);
  for (const RESULTS_SET& result : results) {
    std::printf("hit=%s [%s]\n", Narrow(result.topicTitle).c_str(), Narrow(result.chmTitle).c_str());
  }
  return results.empty() ? 1 : 0;
}
