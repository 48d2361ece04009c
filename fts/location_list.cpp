#include "fts/location_list.h"

bool LocationListReader::Next(uint64_t& topic, std::vector<uint16_t>& deltas) {
  cursor_.AlignToNextByte();
  uint64_t documentDelta = 0;
  uint64_t codeCount = 0;
  if (!ReadCode(codes_.documentScale, codes_.documentRoot, documentDelta) ||
      !ReadCode(codes_.codeCountScale, codes_.codeCountRoot, codeCount)) {
    return false;
  }
  // Every location code takes at least root + 1 bits; a count beyond what is left
  // is damage, and refusing it up front keeps `deltas` from growing with it.
  const uint64_t bitsLeft = (bytes_.size() - cursor_.byteOffset) * uint64_t{8};
  if (codeCount > bitsLeft / (codes_.locationRoot + uint64_t{1})) return false;
  deltas.clear();
  for (uint64_t i = 0; i < codeCount; ++i) {
    uint64_t delta = 0;
    if (!ReadCode(codes_.locationScale, codes_.locationRoot, delta)) return false;
    deltas.push_back(static_cast<uint16_t>(delta));
  }
  topic_ += documentDelta;
  topic = topic_;
  return true;
}
