// What the C interface says about its arguments: null pointers, malformed UTF-8,
// status messages and the version.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "c_api_objects.h"
#include "chmsearch_c.h"

namespace {

using c_api_test::Handle;
using c_api_test::NewHandle;
using c_api_test::SamplePath;

// Stands for a pointer the caller forgot to initialise; every out parameter must be
// overwritten with null when the call fails.
template <typename T>
T* Garbage() {
  // Each T gets its own static byte, so the address is real, non-null and valid for the whole run.
  // Only the pointer value matters: the tests compare it with null and never read through it.
  // Starting an out parameter at null instead would let a call that writes nothing pass unnoticed.
  static char byte;
  return reinterpret_cast<T*>(&byte);
}

TEST(CInterfaceVersion, MacrosFunctionAndProjectAgree) {
  // Three sources are held together here: the string the library returns at run time, the header's
  // version string, and the version the build passes in as CHMSEARCH_PROJECT_VERSION. The last
  // check joins the three numeric macros with dots, so raising one number without the string
  // fails.
  EXPECT_STREQ(chmsearch_version(), CHMSEARCH_VERSION_STRING);
  EXPECT_EQ(std::string(CHMSEARCH_VERSION_STRING), CHMSEARCH_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(CHMSEARCH_VERSION_MAJOR) + "." + std::to_string(CHMSEARCH_VERSION_MINOR) + "." +
                std::to_string(CHMSEARCH_VERSION_PATCH),
            CHMSEARCH_VERSION_STRING);
}

TEST(CInterfaceStatus, EveryStatusHasItsOwnMessage) {
  const std::vector<std::pair<chmsearch_status, std::string>> expected = {
      {CHMSEARCH_OK, "Success."},
      {CHMSEARCH_NOTHING_FOUND, "No topic matches the query."},
      {CHMSEARCH_ERROR_INVALID_ARGUMENT,
       "Invalid argument: a required pointer is null or a string is not valid UTF-8."},
      {CHMSEARCH_ERROR_NOT_CHM_FILE,
       "The file is not a usable CHM file: it is missing, has no .chm name or cannot be opened."},
      {CHMSEARCH_ERROR_NO_HELP_SET, "No help set has been chosen yet."},
      {CHMSEARCH_ERROR_OUT_OF_MEMORY, "Out of memory."},
      {CHMSEARCH_ERROR_INTERNAL, "Internal error."},
      {CHMSEARCH_ERROR_NOT_SYNONYM_LIST,
       "The file is not a usable synonym list: it is missing, cannot be read or holds no synonym group."},
  };
  // The expected side is a std::string, so the comparison is by text and not by pointer. The
  // numeric status is added to the failure output, since the message alone would not tell which
  // entry went wrong.
  for (const auto& [status, message] : expected) EXPECT_EQ(chmsearch_status_message(status), message) << status;
  // These values must stay unassigned: a new status that takes 2 or -7, for example, needs its own
  // message and has to leave this list. INT32_MIN covers the far end of the range, where negating
  // the value to get a table index would overflow.
  for (int unknown : {2, 42, -7, -100, INT32_MIN}) EXPECT_STREQ(chmsearch_status_message(unknown), "Unknown status.");
}

// C callers rely on the sign alone: a status of zero or more means the call did its work, even if
// it found nothing, and a negative one means it failed. A new error code has to be negative and
// belongs in the list below.
TEST(CInterfaceStatus, SuccessesAreNotNegative) {
  EXPECT_GE(CHMSEARCH_OK, 0);
  EXPECT_GT(CHMSEARCH_NOTHING_FOUND, 0);
  for (chmsearch_status error : {CHMSEARCH_ERROR_INVALID_ARGUMENT, CHMSEARCH_ERROR_NOT_CHM_FILE,
                                 CHMSEARCH_ERROR_NO_HELP_SET, CHMSEARCH_ERROR_OUT_OF_MEMORY, CHMSEARCH_ERROR_INTERNAL,
                                 CHMSEARCH_ERROR_NOT_SYNONYM_LIST}) {
    EXPECT_LT(error, 0);
  }
}

// The C header defines its own constants, so nothing but this test ties their values to those of
// the class. If a flag changes on one side only, a C caller would switch on a different option
// than the one it named.
TEST(CInterfaceArguments, FlagsAreTheSearchFlagsOfTheClass) {
  EXPECT_EQ(CHMSEARCH_PREFIX_MATCH, SEARCH_PREFIX_MATCH);
  EXPECT_EQ(CHMSEARCH_TITLES_ONLY, SEARCH_TITLES_ONLY);
  EXPECT_EQ(CHMSEARCH_STEMMING, SEARCH_STEMMING);
  EXPECT_EQ(CHMSEARCH_SYNONYMS, SEARCH_SYNONYMS);
  EXPECT_EQ(CHMSEARCH_STOP_WORDS, SEARCH_STOP_WORDS);
}

// One pointer is null in each case while the other arguments are usable, so the refusal can only
// come from that pointer. A help set is chosen first; otherwise the search and description calls
// could fail for lack of a set instead.
TEST(CInterfaceArguments, NullPointersAreInvalidArguments) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  chmsearch_handle* h = handle.get();
  const std::string path = SamplePath("notes.chm");
  const char* p = path.c_str();
  // Each call tells through `cleared` whether its out parameter, if it has one, came
  // back null.
  struct Case {
    // Printed when a check fails, because all cases share the same two expectations in the loop
    // below.
    std::string call;
    std::function<chmsearch_status(bool& cleared)> run;
  };
  // The three helpers start the out pointer at a non-null value, make the call, and report through
  // `cleared` whether the library replaced it with null. The status goes back unchanged, so the
  // loop can judge both answers.
  const auto info = [](const chmsearch_handle* target, bool& cleared) {
    const chmsearch_help_set_info* out = Garbage<const chmsearch_help_set_info>();
    const chmsearch_status status = chmsearch_get_help_set_info(target, &out);
    cleared = out == nullptr;
    return status;
  };
  const auto title = [](chmsearch_handle* target, const char* chmPath, bool& cleared) {
    char* out = Garbage<char>();
    const chmsearch_status status = chmsearch_get_title(target, chmPath, &out);
    cleared = out == nullptr;
    return status;
  };
  const auto search = [](chmsearch_handle* target, const char* query, bool& cleared) {
    chmsearch_results* out = Garbage<chmsearch_results>();
    const chmsearch_status status = chmsearch_search(target, query, 0, &out);
    cleared = out == nullptr;
    return status;
  };
  // Cases with an unnamed bool parameter have no out parameter to look at: either the function
  // takes none or the null pointer is the out parameter itself. The lambdas capture `h` and `p` by
  // reference, so the vector must not outlive this test body.
  const std::vector<Case> cases = {
      {"create(NULL)", [](bool&) { return chmsearch_create(nullptr); }},
      {"set_help_set(NULL, path)", [&](bool&) { return chmsearch_set_help_set(nullptr, p); }},
      {"set_help_set(h, NULL)", [&](bool&) { return chmsearch_set_help_set(h, nullptr); }},
      {"get_help_set_info(NULL, &info)", [&](bool& cleared) { return info(nullptr, cleared); }},
      {"get_help_set_info(h, NULL)", [&](bool&) { return chmsearch_get_help_set_info(h, nullptr); }},
      {"get_title(NULL, path, &title)", [&](bool& cleared) { return title(nullptr, p, cleared); }},
      {"get_title(h, NULL, &title)", [&](bool& cleared) { return title(h, nullptr, cleared); }},
      {"get_title(h, path, NULL)", [&](bool&) { return chmsearch_get_title(h, p, nullptr); }},
      {"search(NULL, query, &results)", [&](bool& cleared) { return search(nullptr, "print", cleared); }},
      {"search(h, NULL, &results)", [&](bool& cleared) { return search(h, nullptr, cleared); }},
      {"search(h, query, NULL)", [&](bool&) { return chmsearch_search(h, "print", 0, nullptr); }},
  };
  for (const Case& test : cases) {
    // Starts as true so that cases which never touch it pass the second check. The helpers
    // overwrite it with what they saw.
    bool cleared = true;
    EXPECT_EQ(test.run(cleared), CHMSEARCH_ERROR_INVALID_ARGUMENT) << test.call;
    EXPECT_TRUE(cleared) << test.call;
  }
  // The handle is as it was: its help set still answers.
  chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
  // The handle took part in several refused calls, among them set_help_set(h, NULL). Hits for the
  // same word show that none of them dropped or replaced the chosen set.
  EXPECT_FALSE(c_api_test::SearchC(h, "print", 0, status).empty());
  EXPECT_EQ(status, CHMSEARCH_OK);
}

// Cleanup code may free whatever its out parameters hold, also after a failed call that left them
// null. The four free calls return nothing, so the test passes if they come back at all. A null
// list counts as zero hits, which lets a loop over the results of a failed search end at once.
TEST(CInterfaceArguments, FreeFunctionsAndReadersAcceptNull) {
  chmsearch_destroy(nullptr);
  chmsearch_results_free(nullptr);
  chmsearch_help_set_info_free(nullptr);
  chmsearch_string_free(nullptr);
  EXPECT_EQ(chmsearch_results_count(nullptr), 0u);
  EXPECT_EQ(chmsearch_results_get(nullptr, 0), nullptr);
}

// Malformed UTF-8 of every kind the decoder knows: a lone continuation byte, a cut
// sequence, an overlong form, an encoded surrogate, a code point above U+10FFFF and
// bytes that never occur.
const std::vector<std::string> kMalformedUtf8 = {
    "ab\x80",          "print\xC3",        "\xC0\xAF.chm",   "\xE0\x80\xAF", "\xED\xA0\x80",
    "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "notes\xFF.chm", "\xFE",
};

// Each malformed string is tried as a path and as a query. For paths the expected status matters:
// these files do not exist either, so an answer of "not a CHM file" would mean that the path was
// looked up before its encoding was checked.
TEST(CInterfaceArguments, MalformedUtf8IsRefusedEverywhere) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  for (const std::string& bytes : kMalformedUtf8) {
    // The bad bytes follow a well-formed folder, so the check has to read the whole path and not
    // just its beginning.
    const std::string path = SamplePath(bytes);
    EXPECT_EQ(chmsearch_set_help_set(handle.get(), path.c_str()), CHMSEARCH_ERROR_INVALID_ARGUMENT) << path;
    // Set anew in every round, as is `results` below. A null left over from the round before would
    // hide a call that does not write its out parameter.
    char* title = Garbage<char>();
    EXPECT_EQ(chmsearch_get_title(handle.get(), path.c_str(), &title), CHMSEARCH_ERROR_INVALID_ARGUMENT) << path;
    EXPECT_EQ(title, nullptr);
    chmsearch_results* results = Garbage<chmsearch_results>();
    EXPECT_EQ(chmsearch_search(handle.get(), bytes.c_str(), 0, &results), CHMSEARCH_ERROR_INVALID_ARGUMENT) << bytes;
    EXPECT_EQ(results, nullptr);
  }
  // A refused path keeps the help set chosen before.
  const chmsearch_help_set_info* raw = nullptr;
  ASSERT_EQ(chmsearch_get_help_set_info(handle.get(), &raw), CHMSEARCH_OK);
  // Takes ownership at once, so the description is freed even if the check below fails.
  const c_api_test::Info info(raw);
  EXPECT_EQ(std::string(info->chm_path), SamplePath("notes.chm"));
}

// The counterpart of the malformed cases: sequences of two, three and four bytes, and an empty
// query. None of them matches a topic, yet the answer must be "nothing found" and not "invalid
// argument", so valid input outside ASCII is not refused by mistake.
TEST(CInterfaceArguments, WellFormedNonAsciiQueriesAreSearched) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  for (const std::string query : {"caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x93\x9D", ""}) {
    // Begins as an error that the test does not expect, so the value checked below must come from
    // the call.
    chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
    EXPECT_TRUE(c_api_test::SearchC(handle.get(), query, 0, status).empty()) << query;
    EXPECT_EQ(status, CHMSEARCH_NOTHING_FOUND) << query;
  }
}

}  // namespace
