/*
 * Compiles a two-file help set, shore.chm merging reef.chm, once per process and supplies the
 * queries to run on it in rotation. Both files come from the same template, so their texts contain
 * the same searchable words.
 */
#include "lockfaults/fault_help_set.h"

#include <array>
#include <memory>

#include "chmsearch.h"
#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace lock_faults {
namespace {

using testing_support::FixtureChm;
using testing_support::FixtureTopic;

// File names and titles carry the part's name, which keeps the topics of the two files apart.
FixtureChm Part(const std::string& name, std::vector<std::string> merges) {
  FixtureChm chm;
  chm.name = name;
  chm.title = "Part " + name;
  chm.topics = {
      FixtureTopic{name + "_log.htm", "Keeper log " + name,
                   "\n<p>The lighthouse keeper writes a log entry every night.</p>\n"},
      FixtureTopic{name + "_lamp.htm", "Lamp " + name,
                   "\n<p>The lamp of the lighthouse turns slowly.</p>\n<p>Keepers polish it daily.</p>\n"},
  };
  chm.merges = std::move(merges);
  return chm;
}

// Keeps the folder together with the path into it, so the path stays usable as long as the set
// exists.
struct CompiledSet {
  testing_support::TempDir folder;
  std::string root;
};

}  // namespace

const std::string& FaultHelpSet() {
  static const std::unique_ptr<CompiledSet> set = [] {
    auto compiled = std::make_unique<CompiledSet>();
    compiled->root =
        testing_support::CompileChm(compiled->folder.path(), Part("shore", {"reef.chm::/reef.hhc"})).string();
    testing_support::CompileChm(compiled->folder.path(), Part("reef", {}));
    return compiled;
  }();
  return set->root;
}

FaultQuery QueryForRound(int round) {
  static const std::array<FaultQuery, 4> queries{{
      {u"lighthouse", 0},
      {u"keep", SEARCH_PREFIX_MATCH},
      {u"\"log entry\" lamp", 0},
      {u"keepers", SEARCH_STEMMING},
  }};
  // Round 6 gives index 2, the phrase query. A negative round also stays in range, because the
  // cast makes it unsigned first.
  return queries[static_cast<size_t>(round) % queries.size()];
}

}  // namespace lock_faults
