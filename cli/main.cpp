// chmsearch: full-text search over CHM help files from a terminal.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/commands.h"
#include "cli/lookup_command.h"

int main(int argc, char** argv) {
  CLI::App app{"Full-text search over Compiled HTML Help (CHM) files", "chmsearch"};
  app.require_subcommand(1);

  cli::InfoOptions info;
  CLI::App* infoCommand =
      app.add_subcommand("info", "Show the help set of a CHM file: root file, merged files, title, language");
  infoCommand->add_option("chm", info.chmPath, "CHM file")->required();
  infoCommand->add_flag("--json", info.json, "Print one JSON object");

  cli::TitleOptions title;
  CLI::App* titleCommand = app.add_subcommand("title", "Print the title of a CHM file");
  titleCommand->add_option("chm", title.chmPath, "CHM file")->required();

  cli::SearchOptions search;
  CLI::App* searchCommand = app.add_subcommand(
      "search", "Search a help set; words may come as several arguments, an argument holding spaces is a phrase");
  searchCommand->add_option("chm", search.chmPath, "CHM file")->required();
  searchCommand->add_option("query", search.query, "Query words and \"quoted phrases\"")->required();
  searchCommand->add_flag("--prefix", search.prefix, "Match words beginning with each keyword");
  searchCommand->add_flag("--titles-only", search.titlesOnly, "Search topic titles only");
  searchCommand->add_flag("--stem", search.stemming, "Match words with the same stem");
  searchCommand->add_flag("--synonyms", search.synonyms, "Expand words by the synonym list");
  searchCommand->add_flag("--stop-words", search.stopWords, "Drop stop words from the query");
  searchCommand->add_option("--limit", search.limit, "Show at most N results")->check(CLI::PositiveNumber);
  searchCommand->add_flag("--json", search.json, "Print one JSON object with every result");

  cli::LookupOptions lookup;
  CLI::App* lookupCommand = app.add_subcommand(
      "lookup", "List the topics one word finds in one CHM file's full-text index (a diagnostic)");
  lookupCommand->add_option("chm", lookup.chmPath, "CHM file")->required();
  lookupCommand->add_option("word", lookup.word, "Word to look up")->required();
  lookupCommand->add_flag("--prefix", lookup.prefix, "Match index words beginning with the word");
  lookupCommand->add_flag("--titles-only", lookup.titlesOnly, "Only words of topic titles");
  lookupCommand->add_flag("--stem", lookup.stem, "Match words with the same stem");
  lookupCommand->add_flag("--json", lookup.json, "Print one JSON object");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? cli::kExitSuccess : cli::kExitUnusable;
  }

  if (infoCommand->parsed()) return cli::RunInfo(info);
  if (titleCommand->parsed()) return cli::RunTitle(title);
  if (searchCommand->parsed()) return cli::RunSearch(search);
  if (lookupCommand->parsed()) return cli::RunLookup(lookup);
  return cli::kExitUnusable;
}
