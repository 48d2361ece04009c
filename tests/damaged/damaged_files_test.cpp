// Every real help file we have, damaged: cut short at 32 points, with bytes
// flipped at 32 seeds inside each internal file's region, and with each field of
// the compressed section's records (control data, reset table) set to values that
// are off by one, doubled, halved, zero or far too large. On every variant the
// engine must choose the help set, search it and read its title without crashing
// or hanging (run in forked children, many variants to a child), and on a sample
// of the variants the tool must exit normally (status 0, 1 or 2) within 10
// seconds, searching and listing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "damaged/damage_regions.h"
#include "damaged/forked_batches.h"
#include "engine/chm_parser.h"
#include "platform/wide_string.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// Every how many variants the engine, and the tool, are tried on. A tool run is
// mostly process start-up, so the tool takes a sample; the sanitizer build, several
// times slower, samples both.
#ifndef CHMSEARCH_DAMAGED_ENGINE_STRIDE
#define CHMSEARCH_DAMAGED_ENGINE_STRIDE 1
#endif
#ifndef CHMSEARCH_DAMAGED_TOOL_STRIDE
#define CHMSEARCH_DAMAGED_TOOL_STRIDE 8
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::ByteRegion;

constexpr int kCutPoints = 32;
constexpr int kFlipSeeds = 32;
constexpr int kToolSeconds = 10;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory and quarantine come on top.
constexpr long kToolMostMemoryKb = 512 * 1024;
#else
constexpr long kToolMostMemoryKb = 200 * 1024;
#endif

struct Original {
  fs::path path;
  std::string bytes;
  std::vector<ByteRegion> regions;
  std::vector<testing_support::RecordField> fields;
};

// One damaged copy: a prefix of the original, the original with a few bytes of
// one region changed, or with one record field set to another value.
struct Variant {
  const Original* original;
  std::uint64_t cutAt = 0;  // 0: not cut
  ByteRegion region;
  std::uint32_t seed = 0;
  const testing_support::RecordField* field = nullptr;
  std::uint64_t fieldValue = 0;

  std::string Describe() const {
    std::ostringstream text;
    text << original->path.filename().string();
    if (cutAt != 0) {
      text << " cut at " << cutAt;
    } else if (field != nullptr) {
      text << " " << field->name << " " << field->value << " -> " << fieldValue;
    } else {
      text << " flipped in [" << region.start << ", +" << region.length << ") seed " << seed;
    }
    return text.str();
  }

  std::string Bytes() const {
    if (cutAt != 0) return original->bytes.substr(0, cutAt);
    std::string bytes = original->bytes;
    if (field != nullptr) {
      for (int i = 0; i < field->width && field->at + i < bytes.size(); ++i) {
        bytes[field->at + i] = static_cast<char>((fieldValue >> (8 * i)) & 0xFFu);
      }
      return bytes;
    }
    std::mt19937 random(seed * 2654435761u + static_cast<std::uint32_t>(region.start));
    const std::uint64_t end = std::min<std::uint64_t>(region.start + region.length, bytes.size());
    if (region.start >= end) return bytes;
    std::uniform_int_distribution<std::uint64_t> where(region.start, end - 1);
    std::uniform_int_distribution<int> mask(1, 255);
    const int flips = 1 + static_cast<int>(seed % 8);
    for (int i = 0; i < flips; ++i) {
      char& byte = bytes[static_cast<std::size_t>(where(random))];
      byte = static_cast<char>(byte ^ mask(random));
    }
    return bytes;
  }
};

std::vector<fs::path> HelpFiles() {
  std::vector<fs::path> files;
  const auto add = [&files](const fs::directory_entry& entry) {
    if (entry.is_regular_file() && entry.path().extension() == ".chm") files.push_back(entry.path());
  };
  // The corpus is not part of every checkout.
  if (fs::is_directory(CHMSEARCH_CORPUS_DIR)) {
    for (const auto& entry : fs::recursive_directory_iterator(CHMSEARCH_CORPUS_DIR)) add(entry);
  }
  // The sample help set; its build folders below hold copies of the same files.
  for (const auto& entry : fs::directory_iterator(CHMSEARCH_SAMPLES_DIR)) add(entry);
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Variant> VariantsOf(const Original& original) {
  std::vector<Variant> variants;
  const std::uint64_t size = original.bytes.size();
  for (int k = 0; k < kCutPoints; ++k) {
    // Spread over the file, denser near the start where the headers and the
    // directory are.
    const std::uint64_t cut = k < kCutPoints / 2 ? 1 + (std::uint64_t{0x6000} * k) / (kCutPoints / 2)
                                                  : size * (k - kCutPoints / 2 + 1) / (kCutPoints / 2 + 1);
    if (cut != 0 && cut < size) variants.push_back({&original, cut, {}, 0});
  }
  for (const ByteRegion& region : original.regions) {
    for (std::uint32_t seed = 0; seed < kFlipSeeds; ++seed) variants.push_back({&original, 0, region, seed});
  }
  for (const testing_support::RecordField& field : original.fields) {
    const std::uint64_t v = field.value;
    std::vector<std::uint64_t> values = {0, 1, v - 1, v + 1, v * 2, v / 2, 0x7FFFFFFF, 0xFFFFFFFF, size, size * 2};
    if (field.width == 8) values.insert(values.end(), {std::uint64_t{1} << 32, std::uint64_t{1} << 57, ~std::uint64_t{0}});
    const std::uint64_t mask = field.width == 8 ? ~std::uint64_t{0} : 0xFFFFFFFFu;
    for (std::uint64_t& value : values) value &= mask;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (const std::uint64_t value : values) {
      if (value != v) variants.push_back({&original, 0, {}, 0, &field, value});
    }
  }
  return variants;
}

std::vector<Original> LoadOriginals() {
  std::vector<Original> originals;
  for (const fs::path& path : HelpFiles()) {
    originals.push_back({path, testing_support::ReadWholeFile(path), testing_support::InternalFileRegions(path),
                         testing_support::CompressionRecordFields(path)});
    EXPECT_FALSE(originals.back().regions.empty()) << path;
  }
  return originals;
}

std::vector<Variant> AllVariants(const std::vector<Original>& originals) {
  std::vector<Variant> variants;
  for (const Original& original : originals) {
    const std::vector<Variant> more = VariantsOf(original);
    variants.insert(variants.end(), more.begin(), more.end());
  }
  return variants;
}

SEARCH_ATTRIBUTES Query(std::u16string text, uint32_t flags) {
  SEARCH_ATTRIBUTES attributes;
  attributes.queryText = std::move(text);
  attributes.flags = flags;
  return attributes;
}

// What the tool's `search` and `info` ask of the engine.
void ExerciseEngine(const fs::path& file) {
  const std::u16string path = platform::Utf8ToUtf16(file.string());
  CHMParser engine;
  CHMTitleInformation title;
  title.chmPath = path;
  if (engine.SetSearchSet(path)) {
    (void)engine.GetChmInfo();
    std::vector<RESULTS_SET> results;
    engine.Search(Query(u"the print help", 0), results);
    results.clear();
    engine.Search(Query(u"a", SEARCH_PREFIX_MATCH | SEARCH_TITLES_ONLY), results);
  }
  engine.ReadChmTitle(title);
}

bool ExitedNormally(const testing_support::ProgramResult& result) {
  return result.exitStatus >= 0 && result.exitStatus <= 2;
}

class DamagedFilesTest : public testing::Test {
 protected:
  // Runs the tool's commands on one variant; empty when all exited normally.
  std::string Try(const Variant& variant, const fs::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << variant.Bytes();
    // Each variant is another file: indexes built from its pages would fill the
    // cache folder with thousands of them.
    const std::vector<std::vector<std::string>> commands = {
        {"search", "--no-cache", file.string(), "the", "print", "help"},
        {"search", "--no-cache", "--prefix", "--titles-only", file.string(), "a"},
        {"info", file.string()},
    };
    for (const auto& command : commands) {
      const auto started = std::chrono::steady_clock::now();
      const testing_support::ProgramResult result = testing_support::RunProgram(CHMSEARCH_TOOL, command, kToolSeconds);
      const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (!ExitedNormally(result)) {
        std::ostringstream failure;
        failure << variant.Describe() << ": `" << command.front() << "` "
                << (seconds >= kToolSeconds ? "timed out" : "did not exit normally") << " (status "
                << result.exitStatus << ") " << result.err.substr(0, 300);
        return failure.str();
      }
      if (result.peakMemoryKb > kToolMostMemoryKb) {
        std::ostringstream failure;
        failure << variant.Describe() << ": `" << command.front() << "` took " << result.peakMemoryKb / 1024
                << " MB of memory";
        return failure.str();
      }
    }
    return {};
  }
};

TEST_F(DamagedFilesTest, EngineSurvivesEveryVariant) {
  const std::vector<Original> originals = LoadOriginals();
  if (originals.empty()) GTEST_SKIP() << "no help files found";
  std::vector<Variant> variants;
  const std::vector<Variant> all = AllVariants(originals);
  for (std::size_t i = 0; i < all.size(); i += CHMSEARCH_DAMAGED_ENGINE_STRIDE) variants.push_back(all[i]);

  testing_support::TempDir scratch;
  testing_support::ForkedBatchOptions options;
  options.workers = std::max(2u, std::thread::hardware_concurrency());
  options.batchSize = std::max<std::size_t>(1, variants.size() / (options.workers * 8));
  options.jobSeconds = kToolSeconds;
  const auto failures = testing_support::RunInForkedBatches(variants.size(), options, [&](std::size_t i) {
    // Each child writes its variants to a file of its own.
    const fs::path file = scratch.path() / ("variant" + std::to_string(getpid()) + ".chm");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << variants[i].Bytes();
    ExerciseEngine(file);
  });

  std::cout << "[          ] " << variants.size() << " variants of " << originals.size()
            << " help files tried in process" << std::endl;
  for (const auto& failure : failures) ADD_FAILURE() << variants[failure.job].Describe() << ": " << failure.reason;
}

TEST_F(DamagedFilesTest, ToolExitsNormallyOnSampledVariants) {
  const std::vector<Original> originals = LoadOriginals();
  if (originals.empty()) GTEST_SKIP() << "no help files found";
  const std::vector<Variant> variants = AllVariants(originals);

  testing_support::TempDir scratch;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> tried{0};
  std::mutex failuresGuard;
  std::vector<std::string> failures;
  const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      const fs::path file = scratch.path() / ("variant" + std::to_string(w) + ".chm");
      for (std::size_t i = next.fetch_add(CHMSEARCH_DAMAGED_TOOL_STRIDE); i < variants.size();
           i = next.fetch_add(CHMSEARCH_DAMAGED_TOOL_STRIDE)) {
        const std::string failure = Try(variants[i], file);
        ++tried;
        if (failure.empty()) continue;
        const std::lock_guard<std::mutex> lock(failuresGuard);
        failures.push_back(failure);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::cout << "[          ] " << tried << " of " << variants.size() << " variants of " << originals.size()
            << " help files tried" << std::endl;
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
