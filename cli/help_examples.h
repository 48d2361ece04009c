// The examples that end `--help` of the tool and of each subcommand: a user
// learns a tool fastest from a command line that works.
#pragma once

namespace cli {

// Holds the example texts that close the help output, as raw string constants ready to print. The
// commands, options, field names and numbers in them are plain text that no compiler checks, so a
// change to an option or an output form has to be carried over here by hand. None of the texts
// ends with a newline.
inline constexpr const char* kToolExamples = R"--(Examples:
  chmsearch search /usr/share/doc/app/help.chm "page setup" margins
  chmsearch search --prefix -n 5 help.chm print
  chmsearch info help.chm
  chmsearch title help.chm
  chmsearch lookup help.chm printer
  chmsearch serve help.chm

Run "chmsearch COMMAND --help" for the options of one command.
Exit status: 0 success, 1 nothing found, 2 usage error or unusable input.)--";

// The 20 is written out, so it has to follow kTerminalHitCount. In the last example, fields 2 and
// 4 are the topic title and URL in the order PrintTsv writes them.
inline constexpr const char* kSearchExamples = R"--(Examples:
  chmsearch search help.chm printer               topics holding the word
  chmsearch search help.chm "page setup" margins  a phrase and a word
  chmsearch search --prefix --limit 5 help.chm print
                                                  printer, printing, ... (top five)
  chmsearch search --all help.chm print           every hit, not only the best 20 a
                                                  terminal is shown
  chmsearch search --synonyms --synonyms-file my-words.xml help.chm email
  chmsearch search --format tsv help.chm print | cut -f 2,4
                                                  topic titles and URLs)--";

// The jq path relies on the "searchSet" and "chmPath" keys that the info command's PrintJson
// writes.
inline constexpr const char* kInfoExamples = R"--(Examples:
  chmsearch info help.chm            root file, merged files, title, language
  chmsearch info --json help.chm | jq -r '.searchSet[].chmPath')--";

// The shell loop contains )" itself, so the raw string needs its -- delimiter; a plain R"( would
// end in the middle of the example.
inline constexpr const char* kTitleExamples = R"--(Examples:
  chmsearch title help.chm
  for f in *.chm; do printf '%s: %s\n' "$f" "$(chmsearch title "$f")"; done)--";

inline constexpr const char* kLookupExamples = R"--(Examples:
  chmsearch lookup help.chm printer           topics of this file's index holding the word
  chmsearch lookup --prefix help.chm print    every indexed word beginning with "print"
  chmsearch lookup --titles-only --format json help.chm setup)--";

inline constexpr const char* kServeExamples = R"--(Examples:
  chmsearch serve help.chm                    opens the viewer in the browser
  chmsearch serve --port 8080 --no-browser help.chm
                                              then open http://127.0.0.1:8080/ yourself
Stop the server with Ctrl+C.)--";

}  // namespace cli
