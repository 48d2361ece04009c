// Fuzz target: an own index read from a cache file, which is untrusted input.
//
// Input: the bytes of a cache file. The checksum in its header is set right before
// reading, so that mutations reach the structural checks behind it (a file whose
// checksum is wrong is refused before anything else is looked at). Every word of an
// index that is taken is read, its topics and positions decoded, and the words of a
// few lookups matched.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "api/chmsearch.h"
#include "fts/own_index.h"

namespace {

constexpr size_t kMaxInputBytes = 1 << 20;
constexpr size_t kChecksumAt = 96;

class InputBytes final : public OwnIndex::Bytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  std::vector<uint8_t>& Mutable() { return bytes_; }
  std::span<const uint8_t> View() const override { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  auto bytes = std::make_shared<InputBytes>(data, size);
  if (size >= OwnIndex::kHeaderBytes) {
    const uint64_t checksum = OwnIndexChecksum(bytes->View());
    for (size_t i = 0; i < 8; ++i) bytes->Mutable()[kChecksumAt + i] = static_cast<uint8_t>(checksum >> (8 * i));
  }
  const std::optional<OwnIndex> index = OwnIndex::FromBytes(bytes);
  if (!index) return 0;
  std::vector<OwnIndex::TopicPositions> topics;
  std::u16string title;
  std::u16string path;
  uint32_t listed = 0;
  while (index->ListedTopic(listed, title, path)) ++listed;
  for (uint32_t word = 0; word < index->WordCount(); ++word) {
    const std::u16string text = index->WordText(word);
    index->TopicsOf(word, topics);
    if (word < 8) {
      for (const uint32_t flags : {0u, uint32_t{SEARCH_PREFIX_MATCH}, uint32_t{SEARCH_STEMMING | SEARCH_TITLES_ONLY}}) {
        for (const uint32_t match : index->Matches(text, flags)) {
          if (match >= index->WordCount()) __builtin_trap();
        }
      }
    }
  }
  return 0;
}
