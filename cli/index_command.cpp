/*
 * Walks each named help set and, file by file, chooses an index, then finds or builds an own one
 * where the choice calls for it. RunIndex shares one cache and one lock across the whole run,
 * while every named path gets a fresh engine. Result lines go to standard output; errors and
 * progress go to standard error.
 */
#include "cli/index_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "chmfile.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "cli/text_layout.h"
#include "engine/access_lock.h"
#include "engine/chm_parser.h"
#include "engine/own_index_build.h"
#include "engine/own_index_cache.h"
#include "platform/wide_string.h"

namespace cli {
namespace {

std::string Seconds(std::chrono::steady_clock::duration elapsed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(elapsed).count());
  return text;
}

// One file of a help set: its index built or found, and a line that says so.
bool IndexFile(const std::u16string& chmPath, IndexMode mode, const OwnIndexCache& cache, AccessLock& lock) {
  const std::string shown = PrintableText(chmPath);
  // Held until the function returns, so choosing, building and reporting on this file all happen
  // under the lock.
  AccessLock::Guard guard(lock);
  CHMFile file;
  if (!file.Open(chmPath)) {
    std::cerr << "chmsearch: " << shown << ": cannot be opened as a CHM file\n";
    return false;
  }
  const IndexChoice choice = ChooseIndex(file, mode);
  std::cout << shown << ": " << IndexName(choice) << " index (" << choice.note << ")";
  // The built-in index serves here, so the line begun above is ended and nothing is built.
  if (!choice.own) {
    std::cout << "\n";
    return true;
  }
  const auto started = std::chrono::steady_clock::now();
  OwnIndexSource source;
  std::optional<OwnIndex> index;
  {
    // The inner block ends the progress line's lifetime before the rest of the result line is
    // written.
    ProgressLine progress(std::cerr, IsTerminal(STDERR_FILENO));
    index = FindOrBuildOwnIndex(file, &cache, true, [&](uint32_t done, uint32_t total) {
      progress.ShowIndexing(chmPath, done, total);
    }, source);
  }
  if (!index) {
    std::cout << ", but it has no pages to build one from\n";
    // Still true: the result says whether the file could be read, not whether it has an index.
    return true;
  }
  std::cout << ", " << index->TopicTotal() << " topics, ";
  if (source == OwnIndexSource::kCache) {
    std::cout << "kept from before\n";
  } else {
    // The time covers the lookup as well as the build. An index that was built but not stored is
    // marked "(not kept)".
    std::cout << "built in " << Seconds(std::chrono::steady_clock::now() - started)
              << (source == OwnIndexSource::kBuilt ? "" : " (not kept)") << "\n";
  }
  return true;
}

}  // namespace

int RunIndex(const IndexOptions& options) {
  const std::shared_ptr<OwnIndexCache> cache = OwnIndexCache::OpenDefault();
  // An unusable cache is only noted; the run goes on and the exit status is unaffected.
  if (!cache->IsUsable()) std::cerr << "chmsearch: note: " << cache->Problem() << "; no index can be kept\n";
  const IndexMode mode = options.forceOwn ? IndexMode::kOwn : IndexMode::kAuto;
  AccessLock lock;
  bool allRead = true;
  for (const std::string& named : options.chmPaths) {
    CHMParser engine;
    if (!OpenHelpSet(AbsolutePath(named), engine)) {
      allRead = false;
      continue;
    }
    for (const CHMParser::SEARCHSETINFO& element : engine.GetSearchSet()) {
      // IndexFile stands first in the && so that it runs even after an earlier failure. With the
      // operands swapped, one unreadable file would make the loop skip all later ones.
      allRead = IndexFile(element.chmPath, mode, *cache, lock) && allRead;
    }
  }
  return allRead ? kExitSuccess : kExitUnusable;
}

}  // namespace cli
