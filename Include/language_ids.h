// Windows language identifiers (LCIDs) on which the search behaves differently.
// Behaviour is keyed on these exact values, never on the primary language alone.
#pragma once

#include <cstdint>

namespace lang {

constexpr uint32_t kChineseTaiwan = 0x0404;
constexpr uint32_t kChinesePrc = 0x0804;
constexpr uint32_t kJapanese = 0x0411;
constexpr uint32_t kKorean = 0x0412;
constexpr uint32_t kGreek = 0x0408;
constexpr uint32_t kRussian = 0x0419;
constexpr uint32_t kEnglishUnitedStates = 0x0409;

}  // namespace lang
