// A minimal help viewer: links libchmsearch.so only, names a help set and prints
// what the library says about it.
#include <chmsearch.h>

#include <cstdio>
#include <string>

namespace {

// Turns each byte into one code unit. The cast to unsigned char stops sign extension where char is
// signed: 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

// Works per code unit, so a character stored as a surrogate pair prints as two question marks.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  CCHMSearch search;
  CHM_PATH_INFO path{Widen(argv[1])};
  CHM_INFO info;
  if (!search.SetSearchCHMSet(path, &info)) {
    std::puts("set failed");
    return 1;
  }
  CHMTitleInformation title;
  title.chmPath = info.chmPath;
  search.GetCHMTitle(title);
  std::vector<RESULTS_SET> results;
  const bool found = search.Search(SEARCH_ATTRIBUTES{u"print", 0, 0, 0, u"", false}, results);
  // SharedLibrary.HostLinkedAgainstItReadsAHelpSet compares this line exactly, so change both
  // together.
  std::printf("title=%s lcid=%u flags=0x%02X found=%d\n", Narrow(title.title).c_str(), info.lcid,
              info.supportedFlags, found ? 1 : 0);
  return 0;
}
