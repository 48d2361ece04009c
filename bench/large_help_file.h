// A large help file for the benchmarks, compiled with chmcmd from generated pages
// into the build tree the first time a benchmark needs it.
#pragma once

#include <filesystem>

namespace bench {

// Topics of the generated help file. Every topic holds one of kProgWords words
// beginning with "prog", so a lookup of that prefix finds them all, its words
// spread over many leaves of a two-level word tree.
constexpr int kLargeHelpTopics = 20000;
constexpr int kProgWords = 500;

// The compiled file; generated on first use. Throws std::runtime_error when chmcmd fails.
std::filesystem::path LargeHelpFile();

}  // namespace bench
