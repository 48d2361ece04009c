// Searches whose files go missing or get damaged after the set was selected, before
// the index lookup or between it and the summaries: the search goes on with what
// it can read, every unit comes back, and (under LeakSanitizer) nothing leaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "lockfaults/engine_on_test_lock.h"
#include "lockfaults/fault_help_set.h"
#include "platform/wide_string.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lock_faults::CountingSink;
using lock_faults::HolderCounts;

enum class Damage { kRemoved, kGarbage, kTruncatedToHeader, kTruncatedToHalf, kLastByteCut };
enum class Moment { kBeforeSearch, kBeforeSummaries };

struct Case {
  const char* file;  // which file of the set is damaged
  Damage damage;
  Moment moment;
};

// Each file of the set holds two topics that "lighthouse" finds.
constexpr size_t kTopicsPerFile = 2;
// Brackets of one search over the two files: two lookups, then the summaries.
constexpr int kFirstSummaryBracket = 3;

void Inflict(const fs::path& file, Damage damage) {
  const uintmax_t size = fs::file_size(file);
  switch (damage) {
    case Damage::kRemoved:
      fs::remove(file);
      break;
    case Damage::kGarbage:
      std::ofstream(file, std::ios::binary | std::ios::trunc) << "ITSF, but nothing more of a help file";
      break;
    case Damage::kTruncatedToHeader:
      fs::resize_file(file, 0x60);
      break;
    case Damage::kTruncatedToHalf:
      fs::resize_file(file, size / 2);
      break;
    case Damage::kLastByteCut:
      fs::resize_file(file, size - 1);
      break;
  }
}

std::string FileOfHit(const RESULTS_SET& hit) {
  const std::string url = platform::Utf16ToUtf8(hit.url);
  const size_t separator = url.rfind("::/");
  return fs::path(url.substr(0, separator)).filename().string();
}

class DamagedSetSearchTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const fs::path original = lock_faults::FaultHelpSet();
    for (const char* name : {"shore.chm", "reef.chm"})
      fs::copy_file(original.parent_path() / name, folder_.path() / name);
    lockDirectory_ = (folder_.path() / "lock").string();
  }

  testing_support::TempDir folder_;
  std::string lockDirectory_;
};

TEST_P(DamagedSetSearchTest, SearchKeepsWhatItCanReadAndGivesEveryUnitBack) {
  const Case c = GetParam();
  const fs::path damaged = folder_.path() / c.file;
  const std::string intact = std::string(c.file) == "shore.chm" ? "reef.chm" : "shore.chm";
  HolderCounts counts;
  auto sink = std::make_unique<CountingSink>(lockDirectory_, counts);
  CountingSink& hook = *sink;
  CHMParser engine(std::move(sink));
  ASSERT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16((folder_.path() / "shore.chm").string())));
  ASSERT_EQ(engine.GetSearchSet().size(), 2u);
  engine.GetChmInfo();

  const int selected = counts.acquisitions;
  if (c.moment == Moment::kBeforeSearch) Inflict(damaged, c.damage);
  hook.onAcquired = [&](int acquisition) {
    if (c.moment == Moment::kBeforeSummaries && acquisition - selected == kFirstSummaryBracket)
      Inflict(damaged, c.damage);
  };
  std::vector<RESULTS_SET> results;
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = u"lighthouse";
  engine.Search(attributes, results);

  size_t intactHits = 0;
  size_t damagedHits = 0;
  for (const RESULTS_SET& hit : results) {
    if (FileOfHit(hit) == intact) {
      ++intactHits;
      EXPECT_FALSE(hit.summary.empty()) << platform::Utf16ToUtf8(hit.url);
    } else {
      ++damagedHits;
      // The lookup ran on the whole file, but its pages could no longer be had. Of
      // a file cut by its last byte chmlib still hands back its last block, made
      // partly of memory it never filled, so nothing is expected of that summary.
      if (c.moment == Moment::kBeforeSummaries && c.damage != Damage::kLastByteCut) {
        EXPECT_TRUE(hit.summary.empty()) << platform::Utf16ToUtf8(hit.url);
      }
    }
  }
  EXPECT_EQ(intactHits, kTopicsPerFile);
  if (c.moment == Moment::kBeforeSummaries) {
    EXPECT_EQ(damagedHits, kTopicsPerFile);
  }
  if (c.moment == Moment::kBeforeSearch && c.damage != Damage::kLastByteCut) {
    EXPECT_EQ(damagedHits, 0u);  // its index is gone or cut short
  }

  EXPECT_EQ(counts.current, 0);
  EXPECT_EQ(lock_faults::FreeUnits(lockDirectory_), CProcessSink::kUnits);
  // The engine still selects and searches the set once the file is whole again.
  fs::copy_file(fs::path(lock_faults::FaultHelpSet()).parent_path() / c.file, damaged,
                fs::copy_options::overwrite_existing);
  EXPECT_TRUE(engine.SetSearchSet(platform::Utf8ToUtf16((folder_.path() / "shore.chm").string())));
  results.clear();
  EXPECT_TRUE(engine.Search(attributes, results));
  EXPECT_EQ(results.size(), 2 * kTopicsPerFile);
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const char* file : {"shore.chm", "reef.chm"}) {
    for (Damage damage : {Damage::kRemoved, Damage::kGarbage, Damage::kTruncatedToHeader,
                          Damage::kTruncatedToHalf, Damage::kLastByteCut}) {
      for (Moment moment : {Moment::kBeforeSearch, Moment::kBeforeSummaries})
        cases.push_back({file, damage, moment});
    }
  }
  return cases;
}

std::string Describe(const Case& c) {
  static const char* const kDamages[] = {"Removed", "Garbage", "TruncatedToHeader", "TruncatedToHalf",
                                         "LastByteCut"};
  std::string file = c.file;
  file = file.substr(0, file.find('.'));
  return file + kDamages[static_cast<int>(c.damage)] +
         (c.moment == Moment::kBeforeSearch ? "BeforeSearch" : "BeforeSummaries");
}

// Named, so that the framework never prints the case's bytes (padding included).
void PrintTo(const Case& c, std::ostream* out) { *out << Describe(c); }

std::string CaseName(const testing::TestParamInfo<Case>& info) { return Describe(info.param); }

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSetSearchTest, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
