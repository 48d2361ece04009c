// The private implementation behind CCHMSearch: it owns the engine and counts the
// facades that share it (assignment makes two facades drive one engine).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/chm_parser.h"

class CCHMSearchImpl {
 public:
  CCHMSearchImpl() : engine(std::make_unique<CHMParser>()) {}

  CHMParser& Engine() { return *engine; }
  const CHMParser& Engine() const { return *engine; }

  // Builds the search set of the help set `chmPath` belongs to and loads the
  // synonym list of its language; false, with the previous set kept, when the file
  // is refused. `info` receives the set's information. May throw (std::bad_alloc):
  // each interface turns that into its own failure.
  bool ChooseHelpSet(const std::u16string& chmPath, CHM_INFO& info) {
    if (!engine->SetSearchSet(chmPath)) return false;
    info = engine->GetChmInfo();
    const std::u16string list = synonymsFile.empty() ? GetSynonymsPath() : synonymsFile;
    // The engine keeps a loaded list while the language stays the same; another
    // file must be read even then.
    if (list != loadedSynonymsFile) engine->DropSynonyms();
    loadedSynonymsFile = list;
    engine->LoadSynonyms(info.lcid, list);
    return true;
  }

  // The list the next ChooseHelpSet reads; empty: GetSynonymsPath().
  void SetSynonymsFile(const std::u16string& path) { synonymsFile = path; }

  // Path of the synonym and stop-word list: "Resources/synonyms.xml" in the folder
  // of the host program's executable when that file exists, else "synonyms.xml" in
  // the data folder installed with the library (platform::InstalledDataFolder).
  // Always gives a path; loading a missing list fails quietly.
  static std::u16string GetSynonymsPath();

  // Copies of one facade may live on several threads (each used by one thread at a
  // time), so the count changes atomically. Taking a reference needs no ordering;
  // the last drop must see every other facade's use of the engine before it is
  // deleted, hence acquire-release there.
  void AddReference() { references.fetch_add(1, std::memory_order_relaxed); }
  // True when no facade refers to the object any more.
  bool DropReference() { return references.fetch_sub(1, std::memory_order_acq_rel) == 1; }

 private:
  std::unique_ptr<CHMParser> engine;
  std::u16string synonymsFile;
  std::u16string loadedSynonymsFile;
  std::atomic<long> references{1};
};
