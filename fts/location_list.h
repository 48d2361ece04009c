// Reads the document entries of one word's location list: for each topic the
// word occurs in, the topic number and the word position deltas.
//
// Each entry starts on a byte boundary: a document delta (topic number less the
// previous entry's), a code count c, then c location deltas (position less the
// previous position in the topic), all scale-and-root codes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fts/encoded_int.h"
#include "fts/index_header.h"

class LocationListReader {
 public:
  LocationListReader(std::string_view bytes, const LocationCodes& codes) : bytes_(bytes), codes_(codes) {}

  // The next entry's topic number and its location deltas, cut to 16 bits (the
  // positions they add up to are 16-bit). `deltas` is reused, so reading a list
  // allocates only while it grows. False when the list's bytes end inside the
  // entry or an entry claims more codes than the remaining bits could hold.
  [[nodiscard]] bool Next(uint64_t& topic, std::vector<uint16_t>& deltas);

 private:
  bool ReadCode(uint8_t scale, uint8_t root, uint64_t& value) {
    return ReadScaleRoot(bytes_, cursor_, scale, root, value);
  }

  std::string_view bytes_;
  LocationCodes codes_;
  BitCursor cursor_;
  uint64_t topic_ = 0;
};
