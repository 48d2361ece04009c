// Reads NUL-terminated strings of "/#STRINGS" by byte offset, one 4096-byte block
// at a time: a string ends at its first NUL or at the end of its block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chmfile.h"

class StringsBlockReader {
 public:
  static constexpr uint32_t kBlockSize = 4096;

  StringsBlockReader(const CHMFile& file, const chmUnitInfo& unit) : file_(file), unit_(unit) {}

  // The string at `offset`, or nothing when its block cannot be read.
  std::optional<std::string> StringAt(uint32_t offset);

 private:
  const CHMFile& file_;
  chmUnitInfo unit_;
  std::optional<uint32_t> heldBlock_;
  std::string block_;
};
