// Failures inside the library reach a C host as status codes: an allocation that
// fails is "out of memory", any other exception "internal error", and the handle
// stays usable afterwards.
//
// This binary replaces the global allocation functions so that a test can make one
// chosen allocation fail; until it does, they only forward to malloc and free.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "c_api_objects.h"
#include "chmsearch_c.h"

namespace {

enum class Fault { kBadAlloc, kOtherException };

// Counts allocations down while armed; the one reaching zero fails and disarms.
struct AllocationFault {
  bool armed = false;
  long allocationsLeft = 0;
  Fault fault = Fault::kBadAlloc;
  bool happened = false;
};
AllocationFault allocationFault;

// Thrown instead of std::bad_alloc for a fault that is not a lack of memory; it
// allocates nothing itself.
struct InjectedFault {};

void* Allocate(std::size_t size) {
  if (allocationFault.armed && allocationFault.allocationsLeft-- == 0) {
    allocationFault.armed = false;
    allocationFault.happened = true;
    if (allocationFault.fault == Fault::kBadAlloc) throw std::bad_alloc();
    throw InjectedFault();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

using c_api_test::Handle;
using c_api_test::Hit;
using c_api_test::NewHandle;
using c_api_test::SamplePath;

// Runs `call` with allocation number `index` (0 is the first) failing with `fault`;
// tells through `happened` whether the call got that far.
template <typename Call>
chmsearch_status WithFailingAllocation(long index, Fault fault, bool& happened, Call call) {
  allocationFault = {true, index, fault, false};
  const chmsearch_status status = call();
  happened = allocationFault.happened;
  allocationFault.armed = false;
  return status;
}

template <typename Call>
chmsearch_status WithFirstAllocationFailing(Fault fault, Call call) {
  bool happened = false;
  const chmsearch_status status = WithFailingAllocation(0, fault, happened, call);
  EXPECT_TRUE(happened);
  return status;
}

struct FaultCase {
  Fault fault;
  chmsearch_status expected;
};
const std::vector<FaultCase> kFaults = {
    {Fault::kBadAlloc, CHMSEARCH_ERROR_OUT_OF_MEMORY},
    {Fault::kOtherException, CHMSEARCH_ERROR_INTERNAL},
};

std::vector<Hit> SampleHits(chmsearch_handle* handle, const char* query, chmsearch_status& status) {
  return c_api_test::SearchC(handle, query, 0, status);
}

TEST(CInterfaceFailures, CreatingAHandle) {
  for (const FaultCase& test : kFaults) {
    chmsearch_handle* handle = nullptr;
    EXPECT_EQ(WithFirstAllocationFailing(test.fault, [&] { return chmsearch_create(&handle); }), test.expected);
    EXPECT_EQ(handle, nullptr);
  }
}

TEST(CInterfaceFailures, SearchingKeepsTheHelpSet) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
  const std::vector<Hit> expected = SampleHits(handle.get(), "print", status);
  ASSERT_EQ(expected.size(), 3u);
  for (const FaultCase& test : kFaults) {
    chmsearch_results* results = nullptr;
    EXPECT_EQ(WithFirstAllocationFailing(test.fault,
                                         [&] { return chmsearch_search(handle.get(), "print", 0, &results); }),
              test.expected);
    EXPECT_EQ(results, nullptr);
    EXPECT_EQ(SampleHits(handle.get(), "print", status), expected);
  }
}

TEST(CInterfaceFailures, ChoosingAHelpSetLeavesNoneChosen) {
  for (const FaultCase& test : kFaults) {
    Handle handle = NewHandle();
    const std::string sharing = SamplePath("sharing.chm");
    ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
    EXPECT_EQ(WithFirstAllocationFailing(test.fault,
                                         [&] { return chmsearch_set_help_set(handle.get(), sharing.c_str()); }),
              test.expected);
    chmsearch_status status = CHMSEARCH_OK;
    SampleHits(handle.get(), "print", status);
    EXPECT_EQ(status, CHMSEARCH_ERROR_NO_HELP_SET);
    ASSERT_EQ(chmsearch_set_help_set(handle.get(), sharing.c_str()), CHMSEARCH_OK);
    EXPECT_EQ(SampleHits(handle.get(), "print", status).size(), 2u);
  }
}

TEST(CInterfaceFailures, ReadingTitlesAndDescriptions) {
  Handle handle = NewHandle();
  const std::string notes = SamplePath("notes.chm");
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), notes.c_str()), CHMSEARCH_OK);
  for (const FaultCase& test : kFaults) {
    char* title = nullptr;
    EXPECT_EQ(WithFirstAllocationFailing(test.fault,
                                         [&] { return chmsearch_get_title(handle.get(), notes.c_str(), &title); }),
              test.expected);
    EXPECT_EQ(title, nullptr);
    const chmsearch_help_set_info* info = nullptr;
    EXPECT_EQ(WithFirstAllocationFailing(test.fault, [&] { return chmsearch_get_help_set_info(handle.get(), &info); }),
              test.expected);
    EXPECT_EQ(info, nullptr);
  }
}

// Every allocation of a whole search, failed in turn: each run ends in "out of
// memory", or in the very hits found before where the library copes with the
// failure itself (a sort without its scratch buffer); it leaks nothing and leaves a
// handle that finds what it found before.
TEST(CInterfaceFailures, EveryAllocationOfASearch) {
  Handle handle = NewHandle();
  ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("notes.chm").c_str()), CHMSEARCH_OK);
  const char* query = "\"page setup\" print";
  chmsearch_status status = CHMSEARCH_ERROR_INTERNAL;
  const std::vector<Hit> expected = SampleHits(handle.get(), query, status);
  ASSERT_FALSE(expected.empty());
  bool happened = true;
  long index = 0;
  int outOfMemory = 0;
  for (; happened; ++index) {
    chmsearch_results* raw = nullptr;
    status = WithFailingAllocation(index, Fault::kBadAlloc, happened,
                                   [&] { return chmsearch_search(handle.get(), query, 0, &raw); });
    const c_api_test::Results results(raw);
    if (status == CHMSEARCH_ERROR_OUT_OF_MEMORY) {
      ASSERT_EQ(raw, nullptr);
      ++outOfMemory;
    } else {
      ASSERT_EQ(status, CHMSEARCH_OK) << "allocation " << index;
      ASSERT_EQ(c_api_test::HitsOf(results.get()), expected) << "allocation " << index;
    }
  }
  EXPECT_GT(outOfMemory, 10);
  EXPECT_EQ(SampleHits(handle.get(), query, status), expected);
}

// Every allocation of choosing a help set of four files, failed in turn: each run
// ends in "out of memory" with no set chosen, or in the whole set.
TEST(CInterfaceFailures, EveryAllocationOfChoosingAHelpSet) {
  Handle handle = NewHandle();
  const std::string notes = SamplePath("notes.chm");
  bool happened = true;
  int outOfMemory = 0;
  for (long index = 0; happened; ++index) {
    ASSERT_EQ(chmsearch_set_help_set(handle.get(), SamplePath("printing.chm").c_str()), CHMSEARCH_OK);
    const chmsearch_status status = WithFailingAllocation(
        index, Fault::kBadAlloc, happened, [&] { return chmsearch_set_help_set(handle.get(), notes.c_str()); });
    const chmsearch_help_set_info* raw = nullptr;
    const chmsearch_status described = chmsearch_get_help_set_info(handle.get(), &raw);
    const c_api_test::Info info(raw);
    if (status == CHMSEARCH_ERROR_OUT_OF_MEMORY) {
      ASSERT_EQ(described, CHMSEARCH_ERROR_NO_HELP_SET) << "allocation " << index;
      ++outOfMemory;
    } else {
      ASSERT_EQ(status, CHMSEARCH_OK) << "allocation " << index;
      ASSERT_EQ(described, CHMSEARCH_OK);
      ASSERT_EQ(info->file_count, 4u) << "allocation " << index;
    }
  }
  EXPECT_GT(outOfMemory, 10);
}

}  // namespace
