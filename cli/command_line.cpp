/*
 * Declares the tool's commands and options with CLI11, reads the arguments and hands the filled
 * options to the command that was named. The Add functions bind options by reference to variables
 * that live in RunCommandLine, so these hold only defaults until the parse has run. Limit, format
 * and colour stay text until then; they become values inside the same try block, so a
 * contradiction between options ends like a syntax error. Misspelt command names are caught before
 * the parse.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <map>
#include <string>

#include "cli/command_names.h"
#include "cli/commands.h"
#include "cli/help_examples.h"
#include "cli/index_command.h"
#include "cli/lookup_command.h"
#include "search_flags.h"
#include "viewer/serve_command.h"

namespace cli {
namespace {

// --format as given, and its older spelling --json. Both may be named as long as
// they agree; a contradiction is refused rather than guessed at.
struct FormatArguments {
  // On its own this cannot tell a typed "plain" from the default; `formatOption` is kept so that
  // its count can.
  std::string name = "plain";
  bool json = false;
  CLI::Option* formatOption = nullptr;
};

// Each of `names` should be one that OutputFormatNamed knows, since ResolveFormat turns an unknown
// one into plain without a word.
void AddFormatOptions(CLI::App& command, FormatArguments& arguments, const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  arguments.formatOption = command.add_option("--format", arguments.name, "Output form: " + list + " (default plain)")
                               ->check(CLI::IsMember(names))
                               ->option_text("FORMAT");
  command.add_flag("--json", arguments.json, "Same as --format json");
}

// -n/--limit as typed: CLI11's own number check names the range of a double and
// rounds nothing, so the text is taken as given and read here.
struct LimitArguments {
  std::string text;
  bool all = false;
  CLI::Option* limitOption = nullptr;
};

// Digits only; a number past what size_t holds means "more than there can be".
std::optional<size_t> WholeNumber(std::string_view text) {
  // A 65-digit number is refused, while a shorter one that does not fit is capped.
  if (text.empty() || text.size() > 64) return std::nullopt;
  size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<size_t>(c - '0');
    // The test runs before the multiplication, which could wrap. Once at SIZE_MAX the value stays
    // there, and the loop goes on only to refuse a later non-digit. "250" runs through 2, 25 and
    // 250.
    value = value > (SIZE_MAX - digit) / 10 ? SIZE_MAX : value * 10 + digit;
  }
  return value;
}

// Empty when neither -n nor --all was given (the search chooses); 0 for all.
// Throws the parser's own error type, so that the message looks like every other
// usage error, as ResolveFormat does.
std::optional<size_t> ResolveLimit(const LimitArguments& arguments) {
  // An empty text could have been typed too, so the count decides whether -n was given.
  if (arguments.limitOption->count() == 0) {
    if (arguments.all) return 0;
    return std::nullopt;
  }
  const std::optional<size_t> limit = WholeNumber(arguments.text);
  if (!limit) throw CLI::ValidationError("--limit takes a whole number (0 for all)");
  // -n 0 with --all agrees and passes; -n 20 with --all is refused.
  if (arguments.all && *limit != 0) throw CLI::ValidationError("--all", "contradicts --limit " + arguments.text);
  return limit;
}

// Throws the parser's own error type, as ResolveLimit does.
OutputFormat ResolveFormat(const FormatArguments& arguments) {
  if (arguments.json) {
    // --json alone still finds the default name "plain" here, so only a --format that was typed
    // can contradict it; --json --format json passes.
    if (arguments.formatOption->count() > 0 && arguments.name != "json") {
      throw CLI::ValidationError("--json", "contradicts --format " + arguments.name);
    }
    return OutputFormat::kJson;
  }
  return OutputFormatNamed(arguments.name).value_or(OutputFormat::kPlain);
}

// The returned command belongs to `app`; RunCommandLine asks it after the parse whether it was the
// one named.
CLI::App* AddInfoCommand(CLI::App& app, InfoOptions& options, FormatArguments& format) {
  CLI::App* command =
      app.add_subcommand("info", "Show the help set of a CHM file: root file, merged files, title, language");
  command->add_option("HELP.chm", options.chmPath, "CHM file")->required()->option_text(" ");
  AddFormatOptions(*command, format, {"plain", "json"});
  command->footer(kInfoExamples);
  return command;
}

CLI::App* AddTitleCommand(CLI::App& app, TitleOptions& options) {
  CLI::App* command = app.add_subcommand("title", "Print the title of a CHM file");
  command->add_option("HELP.chm", options.chmPath, "CHM file")->required()->option_text(" ");
  command->footer(kTitleExamples);
  return command;
}

// One option for each flag of `offered`, in the table's order: each sets its bit in
// `flags`, and "--name=false" clears it again.
void AddSearchFlagOptions(CLI::App& command, uint32_t offered, uint32_t& flags) {
  for (const SearchFlagName& flag : kSearchFlagNames) {
    if ((offered & flag.bit) == 0) continue;
    // The callback runs during the parse, after this loop has ended, so it holds the bit by value
    // and `flags` by reference; the variable behind `flags` must outlive the parse. Flags not
    // typed keep the value they had.
    const uint32_t bit = flag.bit;
    command.add_flag_function(
        "--" + std::string(flag.option),
        [&flags, bit](std::int64_t count) { flags = count > 0 ? (flags | bit) : (flags & ~bit); },
        std::string(flag.summary));
  }
}

CLI::App* AddSearchCommand(CLI::App& app, SearchOptions& options, FormatArguments& format, LimitArguments& limit,
                           std::string& colorName) {
  CLI::App* command = app.add_subcommand(
      "search", "Search a help set; words may come as several arguments, an argument holding spaces is a phrase");
  command->add_option("HELP.chm", options.chmPath, "CHM file; its whole help set is searched")
      ->required()
      ->option_text(" ");
  // Added after HELP.chm because CLI11 fills positionals in the order they are added: the first
  // word is the file, the rest the query.
  command->add_option("QUERY", options.query, "Query words and \"quoted phrases\"")
      ->required()
      ->option_text(" ");
  AddSearchFlagOptions(*command, kAllSearchFlags, options.flags);
  // ResolveLimit reads this option's count whichever command was named, so the pointer must be set
  // even when that is not search.
  limit.limitOption = command
                          ->add_option("-n,--limit", limit.text,
                                       "Show the best N hits, 0 for all (default: " +
                                           std::to_string(kTerminalHitCount) + " on a terminal, all otherwise)")
                          ->option_text("N");
  command->add_flag("--all", limit.all, "Show every hit (same as -n 0)");
  AddFormatOptions(*command, format, {"plain", "json", "tsv"});
  command
      ->add_option("--color", colorName,
                   "Colour the listing: auto (on a terminal, unless NO_COLOR is set), always or never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->option_text("WHEN");
  command
      ->add_option("--synonyms-file", options.synonymsFile,
                   "Synonym and stop-word list for --synonyms and --stop-words, instead of the installed one")
      ->option_text("FILE");
  // The transformer swaps the typed name for its enum value and ignores case, so "Built-In" is
  // taken; the names of --color must match exactly.
  const std::map<std::string, IndexMode> indexModes = {
      {"auto", IndexMode::kAuto}, {"own", IndexMode::kOwn}, {"built-in", IndexMode::kBuiltIn}};
  command
      ->add_option("--index", options.indexMode,
                   "Full-text index of each file: auto (its built-in one when that describes its pages, else "
                   "one built from its pages), own or built-in (default auto)")
      ->transform(CLI::CheckedTransformer(indexModes, CLI::ignore_case))
      ->option_text("WHICH");
  command->add_flag("--no-cache", options.noCache,
                    "Keep no index built from a file's pages for later runs (they are kept in "
                    "$XDG_CACHE_HOME/chmsearch otherwise)");
  command->footer(kSearchExamples);
  return command;
}

CLI::App* AddIndexCommand(CLI::App& app, IndexOptions& options) {
  CLI::App* command = app.add_subcommand(
      "index", "Build ahead of time the indexes that searches make from the pages of files whose own index is "
               "missing, empty or garbled; say which index each file of the help sets uses and why");
  command->add_option("HELP.chm", options.chmPaths, "CHM files; every file of their help sets is indexed")
      ->required()
      ->option_text(" ");
  command->add_flag("--force-own", options.forceOwn, "Build an index from the pages of every file");
  return command;
}

CLI::App* AddLookupCommand(CLI::App& app, LookupOptions& options, FormatArguments& format) {
  CLI::App* command = app.add_subcommand(
      "lookup", "List the topics one word finds in one CHM file's full-text index (a diagnostic)");
  command->add_option("HELP.chm", options.chmPath, "CHM file")->required()->option_text(" ");
  command->add_option("WORD", options.word, "Word to look up")->required()->option_text(" ");
  // A search flag outside kIndexLookupFlags is not declared here, so the parser refuses it for
  // lookup.
  AddSearchFlagOptions(*command, kIndexLookupFlags, options.flags);
  AddFormatOptions(*command, format, {"plain", "json", "tsv"});
  command->footer(kLookupExamples);
  return command;
}

// `noBrowser` is kept apart because the option says the opposite of `openBrowser`; RunCommandLine
// stores its negation after the parse.
CLI::App* AddServeCommand(CLI::App& app, ServeOptions& options, bool& noBrowser) {
  CLI::App* command = app.add_subcommand(
      "serve", "Browse and search a help set in the web browser, served on 127.0.0.1 only");
  command->add_option("HELP.chm", options.chmPath, "CHM file; its whole help set is served")
      ->required()
      ->option_text(" ");
  // Both ends count, so 0 is accepted and 65536 is refused.
  command->add_option("--port", options.port, "Port on 127.0.0.1 (default: a free one, printed)")
      ->check(CLI::Range(0, 65535))
      ->option_text("PORT");
  command->add_flag("--no-browser", noBrowser, "Print the viewer's address without opening a browser");
  command
      ->add_option("--synonyms-file", options.synonymsPath,
                   "Synonym and stop-word list for the viewer's synonym and stop-word options")
      ->option_text("FILE");
  command->footer(kServeExamples);
  return command;
}

std::vector<std::string> CommandNames(CLI::App& app) {
  std::vector<std::string> names;
  // The filter that takes everything is needed: without one, CLI11 lists only the commands already
  // parsed, and UnknownCommand asks before the parse.
  for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

// The tool's own options are flags, so the first argument that is not an option is
// where the command belongs. Left to the parser, a misspelt command would only be
// "a subcommand is required".
std::optional<std::string> UnknownCommand(CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with("-")) continue;
    const std::vector<std::string> names = CommandNames(app);
    // Only the first word that is not an option decides: "serch a.chm" returns "serch", while
    // "search a.chm" returns nothing and the file name is not looked at.
    if (std::find(names.begin(), names.end(), argument) != names.end()) return std::nullopt;
    return argument;
  }
  return std::nullopt;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"Full-text search over Compiled HTML Help (CHM) files", "chmsearch"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("chmsearch ") + CHMSEARCH_VERSION);
  app.footer(kToolExamples);

  // These must outlive the parse, as the Add functions give CLI11 references into them.
  InfoOptions info;
  TitleOptions title;
  SearchOptions search;
  LookupOptions lookup;
  IndexOptions index;
  ServeOptions serve;
  FormatArguments infoFormat;
  FormatArguments searchFormat;
  FormatArguments lookupFormat;
  LimitArguments searchLimit;
  std::string colorName = "auto";
  CLI::App* infoCommand = AddInfoCommand(app, info, infoFormat);
  CLI::App* titleCommand = AddTitleCommand(app, title);
  CLI::App* searchCommand = AddSearchCommand(app, search, searchFormat, searchLimit, colorName);
  CLI::App* lookupCommand = AddLookupCommand(app, lookup, lookupFormat);
  CLI::App* indexCommand = AddIndexCommand(app, index);
  bool noBrowser = false;
  CLI::App* serveCommand = AddServeCommand(app, serve, noBrowser);

  // Comes after the Add calls, since the known names are taken from `app`.
  if (const auto word = UnknownCommand(app, argc, argv)) {
    std::cerr << NotACommandMessage(*word, CommandNames(app)) << "\n";
    return kExitUnusable;
  }
  try {
    app.parse(argc, argv);
    // These lines run whichever command was named; options left alone resolve to their defaults
    // and throw nothing. ValidationError is a ParseError, so the catch below takes what they throw
    // too.
    search.limit = ResolveLimit(searchLimit);
    info.format = ResolveFormat(infoFormat);
    search.format = ResolveFormat(searchFormat);
    lookup.format = ResolveFormat(lookupFormat);
    search.color = ColorChoiceNamed(colorName).value_or(ColorChoice::kAuto);
    serve.openBrowser = !noBrowser;
  } catch (const CLI::ParseError& error) {
    // --help and --version arrive here as well: exit prints their text and gives 0. Its various
    // non-zero codes become the one kExitUnusable.
    return app.exit(error) == 0 ? kExitSuccess : kExitUnusable;
  }

  // require_subcommand(1) lets exactly one command through, so the order of these tests does not
  // matter.
  if (infoCommand->parsed()) return RunInfo(info);
  if (titleCommand->parsed()) return RunTitle(title);
  if (searchCommand->parsed()) return RunSearch(search);
  if (lookupCommand->parsed()) return RunLookup(lookup);
  if (indexCommand->parsed()) return RunIndex(index);
  if (serveCommand->parsed()) return RunServeCommand(serve);
  return kExitUnusable;
}

}  // namespace cli
