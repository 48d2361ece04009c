// The language this machine runs in, as a Windows language identifier (LCID).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// LCID of a POSIX locale name such as "de_DE.UTF-8" or "pt_BR"; 0 when unknown.
uint32_t LcidFromLocaleName(std::string_view locale);

// The system default LCID, from LC_ALL, LC_CTYPE or LANG (first one set and not
// empty); 1033 (English, United States) when none names a known locale.
uint32_t SystemDefaultLcid();

}  // namespace platform
