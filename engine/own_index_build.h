// Builds a file's own full-text index from its pages: every topic of its topic
// table, its page read in the file's storage order (so that each compressed frame
// is decoded once), decoded by the page's own character set and split into words.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "fts/own_index.h"

class CHMFile;
class OwnIndexCache;

// Called now and then with the topics done and the topics in all.
using OwnIndexProgress = std::function<void(uint32_t done, uint32_t total)>;

// Every topic of the file's topic table; for a file without one, every page it
// holds, listed in the index. Nothing when it has no pages.
std::optional<OwnIndex> BuildOwnIndex(const CHMFile& file, const OwnIndexProgress& progress = {});

// Where FindOrBuildOwnIndex found the index.
enum class OwnIndexSource { kNone, kCache, kBuilt, kBuiltNotKept };

// The own index of the open `file`: the one `cache` (may be null) keeps for its
// version, else, with `build`, one built now and kept in `cache` unless the file
// changed while it was read (an index of it then describes no version). `source`
// says which.
std::optional<OwnIndex> FindOrBuildOwnIndex(const CHMFile& file, const OwnIndexCache* cache, bool build,
                                            const OwnIndexProgress& progress, OwnIndexSource& source);
