// chmsearch: full-text search over CHM help files from a terminal.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/commands.h"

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

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? cli::kExitSuccess : cli::kExitUnusable;
  }

  if (infoCommand->parsed()) return cli::RunInfo(info);
  if (titleCommand->parsed()) return cli::RunTitle(title);
  return cli::kExitUnusable;
}
