#include "chm/threaded_retrieve.h"

#include <algorithm>
#include <vector>

#include "platform/side_threads.h"

namespace {

constexpr uint64_t kStretchAlignment = 64 * 1024;
constexpr int kCompressedSection = 1;

struct Stretch {
  uint64_t start;
  uint64_t count;
};

// [start, start + count) cut at 64 KiB marks of the section into about equal
// stretches, no more than the threads at hand and no smaller than `leastBytes` / 2.
std::vector<Stretch> Stretches(const chmUnitInfo& unit, uint64_t start, uint64_t count, uint64_t leastBytes) {
  const uint64_t shares = platform::SharesOf(count, leastBytes / 2);
  std::vector<Stretch> stretches;
  uint64_t at = start;
  const uint64_t end = start + count;
  for (uint64_t k = 1; k <= shares && at < end; ++k) {
    uint64_t cut = k == shares ? end : start + count / shares * k;
    // Moved back to the mark before it, in section offsets, where one lies after `at`.
    const uint64_t inSection = unit.start + cut;
    const uint64_t mark = inSection - inSection % kStretchAlignment;
    if (k < shares && mark > unit.start + at) cut = mark - unit.start;
    stretches.push_back({at, cut - at});
    at = cut;
  }
  return stretches;
}

}  // namespace

uint64_t RetrieveObjectOnThreads(const CHMFile& file, const chmUnitInfo& unit, void* buffer, uint64_t start,
                                 uint64_t count, uint64_t leastBytes) {
  if (unit.space != kCompressedSection || buffer == nullptr || start >= unit.length || count < leastBytes) {
    return file.RetrieveObject(unit, buffer, start, count);
  }
  count = std::min<uint64_t>(count, unit.length - start);
  // The section offsets of a unit that would wrap are left to the plain read.
  if (unit.start > UINT64_MAX - unit.length) return file.RetrieveObject(unit, buffer, start, count);
  const std::vector<Stretch> stretches = Stretches(unit, start, count, leastBytes);
  if (stretches.size() < 2) return file.RetrieveObject(unit, buffer, start, count);
  auto* const bytes = static_cast<unsigned char*>(buffer);
  std::vector<char> whole(stretches.size(), 0);
  const auto readStretch = [&](const CHMFile& through, size_t k) {
    const Stretch& s = stretches[k];
    whole[k] = through.RetrieveObject(unit, bytes + (s.start - start), s.start, s.count) == s.count ? 1 : 0;
  };
  platform::RunOnSideThreads(
      stretches.size(),
      [&](size_t k) {
        if (k == 0) {
          readStretch(file, k);
          return true;
        }
        CHMFile own;
        if (!own.OpenSameFile(file, CHMFile::kFramesKeptByAThread)) return false;
        readStretch(own, k);
        return true;
      },
      [&](size_t k) { readStretch(file, k); });
  // A stretch cut short (a damaged file) leaves the answer to the plain read.
  if (std::find(whole.begin(), whole.end(), 0) != whole.end()) return file.RetrieveObject(unit, buffer, start, count);
  return count;
}
