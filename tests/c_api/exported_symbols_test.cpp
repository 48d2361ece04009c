// The C entry points libchmsearch.so exports: every one of them, and no other C
// symbol of ours.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/shared_library_dump.h"

namespace {

// Checks the library's exports against one hand-kept set, first by listing its dynamic symbols and
// then by looking each name up at run time. Adding or removing an entry point means editing this
// set, since the first test demands equality.
const std::set<std::string> kEntryPoints = {
    "chmsearch_create",        "chmsearch_destroy",           "chmsearch_get_help_set_info",
    "chmsearch_get_title",     "chmsearch_help_set_info_free", "chmsearch_results_count",
    "chmsearch_results_free",  "chmsearch_results_get",        "chmsearch_results_total",
    "chmsearch_search",        "chmsearch_search_top",
    "chmsearch_set_help_set",  "chmsearch_set_synonyms_file",  "chmsearch_status_message",
    "chmsearch_set_own_index",
    "chmsearch_string_free",
    "chmsearch_version",
};

TEST(CInterfaceSymbols, ExactlyTheEntryPointsAreExported) {
  const std::string symbols = testing_support::DefinedDynamicSymbols(CHMSEARCH_SHARED_LIBRARY, false);
  ASSERT_FALSE(symbols.empty());
  std::istringstream lines(symbols);
  std::string address, type, name;
  std::set<std::string> exported;
  while (lines >> address >> type >> name) {
    // rfind from position 0 matches only at the very start, so a mangled name such as
    // _ZN9chmsearch is not counted.
    if (name.rfind("chmsearch", 0) == 0) exported.insert(name);
  }
  EXPECT_EQ(exported, kEntryPoints);
}

TEST(CInterfaceSymbols, EveryEntryPointIsFoundByDlsym) {
  void* library = dlopen(CHMSEARCH_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  // Stops here on failure, because glibc's dlsym takes a null handle as the default search scope.
  ASSERT_NE(library, nullptr) << dlerror();
  for (const std::string& name : kEntryPoints) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  using VersionFunction = const char* (*)();
  const auto version = reinterpret_cast<VersionFunction>(dlsym(library, "chmsearch_version"));
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), CHMSEARCH_PROJECT_VERSION);
  // Unloading comes last: the version function must still be mapped when called.
  dlclose(library);
}

}  // namespace
