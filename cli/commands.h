// The subcommands of the chmsearch tool. Each returns the process exit status:
// 0 success, 1 nothing found (search commands), 2 usage error or unusable file.
#pragma once

#include "engine/index_choice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_format.h"
#include "cli/terminal.h"

class CHMParser;

namespace viewer {
struct ServeOptions;
}  // namespace viewer

namespace cli {

using viewer::ServeOptions;

constexpr int kExitSuccess = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitUnusable = 2;

// Hits a person at a terminal is shown unless -n or --all says otherwise: the
// best of them, and their summaries alone are cut.
constexpr size_t kTerminalHitCount = 20;

struct InfoOptions {
  std::string chmPath;
  OutputFormat format = OutputFormat::kPlain;  // plain or json
};
int RunInfo(const InfoOptions& options);

struct TitleOptions {
  std::string chmPath;
};
int RunTitle(const TitleOptions& options);

struct SearchOptions {
  std::string chmPath;
  std::vector<std::string> query;
  uint32_t flags = 0;  // SEARCH_* bits of the flag options given
  // The most hits to show, 0 for all; empty: the best kTerminalHitCount in a
  // listing on a terminal, all for scripts (a pipe, JSON, TSV).
  std::optional<size_t> limit;
  OutputFormat format = OutputFormat::kPlain;
  ColorChoice color = ColorChoice::kAuto;
  std::string synonymsFile;  // empty: the default list (DefaultSynonymsPath)
  IndexMode indexMode = IndexMode::kAuto;
  bool noCache = false;  // own indexes are not kept between runs
};
int RunSearch(const SearchOptions& options);

// `serve` as the tool runs it: the viewer gets the tool's synonym list and the same
// checks of its inputs, with the same messages, as `search`.
int RunServeCommand(ServeOptions options);

// Absolute form of a path given on the command line, so that URLs in the output
// name the file wherever the user stands.
std::string AbsolutePath(const std::string& path);

// Builds the search set of `path` in `engine`; prints the reason and returns
// false when that fails.
bool OpenHelpSet(const std::string& path, CHMParser& engine);

// Prints "chmsearch: <file>: <reason>" for a file that could not be opened.
void ReportUnopenable(const std::string& path);

// Prints "chmsearch: <file>: <reason>" and returns kExitUnusable when the file is
// not a usable CHM file; returns kExitSuccess otherwise.
int CheckUsable(const std::string& path);

}  // namespace cli
