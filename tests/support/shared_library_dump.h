// What binutils say of a shared library: the symbols it defines for the dynamic
// linker and its object headers, for tests of what a host sees of libchmsearch.so.
#pragma once

#include <string>

namespace testing_support {

// `nm -D --defined-only` of `library` ("<address> <type> <name>" lines), with C++
// names demangled when `demangled`; empty when nm cannot be run.
std::string DefinedDynamicSymbols(const std::string& library, bool demangled);

// `objdump -p` of `library` (its SONAME among the dynamic section's lines); empty
// when objdump cannot be run.
std::string ObjectHeaders(const std::string& library);

}  // namespace testing_support
