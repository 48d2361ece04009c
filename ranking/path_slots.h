// Finds a topic among those waiting to be merged into a topic set by its path,
// ignoring case (A-Z), without a copy of any path.
//
// An open-addressing table of slot numbers: the paths themselves stay in the
// waiting topics, and a lookup compares against them. Filling a set from a prefix
// that matches thousands of topics would otherwise copy every path into a hash
// node of its own, and walking those nodes again to sort them costs a cache miss
// each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/wide_string.h"

class PathSlots {
 public:
  // The slot whose path (as `pathOf(slot)` gives it) equals `path` ignoring case;
  // when there is none, `newSlot` is entered under `path` and returned.
  template <typename PathOf>
  size_t FindOrAdd(std::u16string_view path, size_t newSlot, PathOf pathOf) {
    const uint32_t hash = Hash(path);
    if (!buckets_.empty()) {
      for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
        const Bucket& bucket = buckets_[at];
        if (bucket.slotPlusOne == 0) break;
        const size_t slot = bucket.slotPlusOne - 1;
        if (bucket.hash == hash && platform::EqualsNoCase(pathOf(slot), path)) return slot;
      }
    }
    if ((count_ + 1) * 2 > buckets_.size()) Grow();
    Place({hash, static_cast<uint32_t>(newSlot + 1)});
    ++count_;
    return newSlot;
  }

  void Clear() {
    buckets_.clear();
    count_ = 0;
  }

 private:
  struct Bucket {
    uint32_t hash = 0;
    uint32_t slotPlusOne = 0;  // 0: empty
  };

  // FNV-1a over the code units folded to lower case, so that paths equal but for
  // case hash alike. Four interleaved chains, one per code unit of each group of
  // four, then folded together: one chain's multiplications wait on each other,
  // four run side by side.
  static uint32_t Hash(std::u16string_view path) {
    constexpr uint32_t kBasis = 2166136261u;
    constexpr uint32_t kPrime = 16777619u;
    uint32_t lanes[4] = {kBasis, kBasis ^ 1u, kBasis ^ 2u, kBasis ^ 3u};
    const size_t whole = path.size() - path.size() % 4;
    for (size_t i = 0; i < whole; i += 4) {
      for (size_t lane = 0; lane < 4; ++lane) {
        lanes[lane] = (lanes[lane] ^ static_cast<uint32_t>(platform::ToLowerAscii(path[i + lane]))) * kPrime;
      }
    }
    for (size_t i = whole; i < path.size(); ++i) {
      lanes[0] = (lanes[0] ^ static_cast<uint32_t>(platform::ToLowerAscii(path[i]))) * kPrime;
    }
    uint32_t hash = lanes[0];
    for (size_t lane = 1; lane < 4; ++lane) hash = (hash ^ lanes[lane]) * kPrime;
    return hash ^ (hash >> 15);
  }

  size_t Mask() const { return buckets_.size() - 1; }

  void Place(Bucket entry) {
    size_t at = entry.hash & Mask();
    while (buckets_[at].slotPlusOne != 0) at = (at + 1) & Mask();
    buckets_[at] = entry;
  }

  void Grow() {
    std::vector<Bucket> old = std::move(buckets_);
    buckets_.assign(old.empty() ? 64 : old.size() * 2, Bucket{});
    for (const Bucket& entry : old) {
      if (entry.slotPlusOne != 0) Place(entry);
    }
  }

  std::vector<Bucket> buckets_;
  size_t count_ = 0;
};
