// The fixed header at the start of "/$FIftiMain": where the word tree starts, how
// deep it is, how big its nodes are, and the parameters of the location codes.
#pragma once

#include <cstdint>
#include <string_view>

// The scale and root bytes of the three kinds of location-list codes.
struct LocationCodes {
  uint8_t documentScale = 0;
  uint8_t documentRoot = 0;
  uint8_t codeCountScale = 0;
  uint8_t codeCountRoot = 0;
  uint8_t locationScale = 0;
  uint8_t locationRoot = 0;
};

struct FtsIndexHeader {
  static constexpr uint64_t kSize = 50;

  uint32_t rootOffset = 0;
  // Node levels, the leaf level included: 1 means the root is a leaf.
  uint16_t depth = 0;
  LocationCodes codes;
  uint32_t nodeLength = 0;
};

// False when the bytes are shorter than the header or any code's scale is not the
// one the location decoder understands.
[[nodiscard]] bool ParseIndexHeader(std::string_view bytes, FtsIndexHeader& header);
