// Which full-text index a file of the help set is searched through: its built-in
// index when that describes the file's pages, else an index of our own.
//
// A built-in index may be missing, empty, unreadable, or garbled: some compilers
// index UTF-8 pages as if they were in the language's code page, so the index holds
// words that stand on no page. The judgement takes words from the text of a few
// pages, as a search would fold them, and looks them up: when most are missing,
// the index does not describe the pages.
#pragma once

#include <string>

class CHMFile;

enum class IndexMode { kAuto, kOwn, kBuiltIn };

struct IndexChoice {
  bool own = false;
  // Why: "sound", "missing", "empty", "garbled", "asked for" (a mode other than
  // auto).
  std::string note;
};

IndexChoice ChooseIndex(const CHMFile& file, IndexMode mode);

// "built-in" or "own".
inline const char* IndexName(const IndexChoice& choice) { return choice.own ? "own" : "built-in"; }
