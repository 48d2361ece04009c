// Compiles fixture help files with chmcmd, so that tests run against real CHM files
// whose every word is known from the HTML they were made from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct FixtureTopic {
  std::string file;   // page name inside the CHM, e.g. "print.htm"
  std::string title;  // text of the page's <title>
  std::string body;   // HTML inside <body>
};

struct FixtureChm {
  std::string name;                  // project name; the CHM is <name>.chm unless outputName says otherwise
  std::string title = "Fixture Help";
  std::vector<FixtureTopic> topics;  // listed in the table of contents in this order
  std::vector<std::string> merges;   // "Merge" values of the table of contents, e.g. "q.chm::/q.hhc"
  std::string language = "0x409";    // the project's Language= value (an LCID in hex)
  std::string defaultTopic;          // empty: the first topic
  bool windowDefinition = false;     // add a [WINDOWS] entry naming title, contents and default topic
  std::string windowTitle;           // the window's title; empty: `title`
  std::string windowDefaultTopic;    // the window's default topic; empty: the project's
  std::string outputName;            // file name of the compiled CHM; empty: <name>.chm
  std::string extraOptions;          // further [OPTIONS] lines
};

// Compiles `chm` in a scratch folder under `folder` and places the CHM file in
// `folder`; returns its path. Throws std::runtime_error when chmcmd fails.
std::filesystem::path CompileChm(const std::filesystem::path& folder, const FixtureChm& chm);

// The table of contents written for a fixture, for tests that look at it.
std::string FixtureContents(const FixtureChm& chm);

// A FixtureChm with one topic per word list entry: topic i is "t<i>.htm" with the
// given title and body text.
FixtureChm SimpleChm(const std::string& name, const std::vector<std::string>& merges = {});

}  // namespace testing_support
