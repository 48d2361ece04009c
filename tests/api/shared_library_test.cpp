// What a host sees of libchmsearch.so.
#include <chm_lib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/shared_library_dump.h"
#include "support/run_program.h"

namespace {

// Equal addresses show that the library's handle leads to the same chmlib functions this test
// program is linked to, not to a second copy.
TEST(SharedLibrary, OffersChmlibsOpenAndClose) {
  void* library = dlopen(CHMSEARCH_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  void* open = dlsym(library, "chm_open");
  void* close = dlsym(library, "chm_close");
  EXPECT_EQ(open, reinterpret_cast<void*>(&chm_open));
  EXPECT_EQ(close, reinterpret_cast<void*>(&chm_close));
  dlclose(library);
}

TEST(SharedLibrary, ExportsOnlyTheSearchClassOfOurOwn) {
  const std::string symbols = testing_support::DefinedDynamicSymbols(CHMSEARCH_SHARED_LIBRARY, true);
  ASSERT_FALSE(symbols.empty());
  std::istringstream lines(symbols);
  std::string line;
  int searchClassSymbols = 0;
  // A name starts at column 19: 16 address digits, a space, the type letter and another space.
  while (std::getline(lines, line)) {
    // "<address> <type> <name>"; version nodes are absolute symbols of their own.
    const std::string name = line.size() > 19 ? line.substr(19) : line;
    if (line.find(" A ") != std::string::npos) continue;
    if (name.rfind("chmsearch_", 0) == 0) continue;  // the C interface, checked in tests/c_api
    EXPECT_NE(name.find("CCHMSearch"), std::string::npos) << "unexpected export: " << line;
    ++searchClassSymbols;
  }
  // Without this count, a library that exports nothing of the class would pass the loop above.
  EXPECT_GT(searchClassSymbols, 0);
  const std::string headers = testing_support::ObjectHeaders(CHMSEARCH_SHARED_LIBRARY);
  // If there is no SONAME entry, soname stays empty and the last check fails, instead of substr
  // throwing on npos.
  const size_t sonameAt = headers.find("SONAME");
  const std::string soname =
      sonameAt == std::string::npos ? "" : headers.substr(sonameAt, headers.find('\n', sonameAt) - sonameAt);
  EXPECT_NE(soname.find("libchmsearch.so.0"), std::string::npos) << soname;
}

TEST(SharedLibrary, HostLinkedAgainstItReadsAHelpSet) {
  const auto result = testing_support::RunProgram(CHMSEARCH_TEST_HOST, {CHMSEARCH_SAMPLES_DIR "/notes.chm"});
  // The host reports a failed set on standard output, so both streams go into the message.
  ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "title=Lighthouse Notes Help lcid=1033 flags=0x1E found=1\n");
}

}  // namespace
