// A help file whose titles and pages hold terminal escape sequences: no command
// lets them through to the terminal. Plain and tab-separated output show each
// control character as U+FFFD; JSON escapes it and keeps the text as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/help_set_builder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CompileChm;
using testing_support::FixtureChm;
using testing_support::RunProgram;
using testing_support::TempDir;

// Sets the terminal's title, and clears its screen.
const std::string kSetTitle = "\x1b]0;owned\x07";
// A terminal acts on this only with the escape byte in front; without it, "[2J" is ordinary text.
// That is why the tests expect the rest of the sequence to stay readable.
const std::string kClearScreen = "\x1b[2J";
// Holds three control characters: the escape and the bell of kSetTitle and the escape of
// kClearScreen. These constants are initialised from top to bottom, so the ones used here must
// stay above.
const std::string kChmTitle = "Evil " + kSetTitle + " " + kClearScreen + " help";
// The final 0x7F is a control character outside the range below 0x20, so it tests a separate case.
const std::string kTopicTitle = "Lantern " + kClearScreen + " care\x7f";
const std::string kReplacement = "\xEF\xBF\xBD";

// Works on the bytes of UTF-8 text. Newline and tab are allowed, because lines and TSV fields need
// them; a carriage return is not.
bool HoldsControlCharacters(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, 0xC2 would be negative and pass for a value below 0x20, hence the
    // cast.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') continue;
    if (byte < 0x20 && byte != '\t') return true;
    if (byte == 0x7F) return true;
    // U+0080 to U+009F are control characters too, written in UTF-8 as C2 80 to C2 9F. C2 A0, the
    // no-break space, is above the range and passes. The length check keeps a final C2 from
    // reading past the text.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// The first line `chmsearch serve` prints, or "" when none comes within 10 s.
std::string ServeStartLine(const std::string& chmPath) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    // After dup2 standard output is the pipe, so the child no longer needs either original
    // descriptor.
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execl(CHMSEARCH_TOOL, CHMSEARCH_TOOL, "serve", "--no-browser", chmPath.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the copy of the test program without running its
    // exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  // While the parent holds a write end, read would not report end of file after the child has
  // gone.
  close(pipeEnds[1]);
  std::string printed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (printed.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    // Waiting at most 100 ms at a time lets the loop look at the deadline even when the server
    // prints nothing.
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    printed.append(buffer, static_cast<size_t>(got));
  }
  kill(child, SIGTERM);
  // Collects the ended child, so that no zombie process stays behind.
  waitpid(child, nullptr, 0);
  close(pipeEnds[0]);
  // Without a newline find gives npos, and npos + 1 wraps to 0, so the result is "". That is how a
  // timeout or a half-printed line is reported.
  return printed.substr(0, printed.find('\n') + 1);
}

// The tests share one compiled file with control characters in its title, topic title, page text
// and merge name, so each place where the tool prints such text gets some.
class ToolHostileText : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    FixtureChm chm;
    chm.name = "evil";
    chm.title = kChmTitle;
    chm.topics = {{"lantern.htm", kTopicTitle,
                   "<h1>Lanterns</h1>\n<p>Trim the lantern " + kSetTitle + " wick before you light it.</p>\n"}};
    // A merge naming a missing file: the warning quotes the name.
    chm.merges = {"gone" + kClearScreen + ".chm::/gone.hhc"};
    chmPath = CompileChm(dir->path(), chm).string();
  }
  static void TearDownTestSuite() { dir.reset(); }

  static std::unique_ptr<TempDir> dir;
  static std::string chmPath;
};

std::unique_ptr<TempDir> ToolHostileText::dir;
std::string ToolHostileText::chmPath;

TEST_F(ToolHostileText, PlainAndTabSeparatedOutputShowNoControlCharacter) {
  const std::vector<std::vector<std::string>> commands{
      {"search", chmPath, "lantern"},
      {"search", "--color", "never", "--format", "tsv", chmPath, "lantern"},
      {"title", chmPath},
      {"info", chmPath},
      {"lookup", chmPath, "lantern"},
      {"lookup", "--format", "tsv", chmPath, "lantern"},
  };
  for (const auto& command : commands) {
    const auto result = RunProgram(CHMSEARCH_TOOL, command);
    const std::string name = testing::PrintToString(command);
    ASSERT_EQ(result.exitStatus, 0) << name << result.err;
    EXPECT_FALSE(HoldsControlCharacters(result.out)) << name << testing::PrintToString(result.out);
    // Standard error is checked as well, because the warning about the missing merge goes there.
    EXPECT_FALSE(HoldsControlCharacters(result.err)) << name << testing::PrintToString(result.err);
    // Finding the replacement shows that the characters were exchanged and not silently dropped.
    EXPECT_NE(result.out.find(kReplacement), std::string::npos) << name << result.out;
  }
  const auto title = RunProgram(CHMSEARCH_TOOL, {"title", chmPath});
  // The three control characters of kChmTitle become three replacements, while "]0;owned" and
  // "[2J" remain as plain text.
  EXPECT_EQ(title.out, "Evil " + kReplacement + "]0;owned" + kReplacement + " " + kReplacement + "[2J help\n");
  const auto search = RunProgram(CHMSEARCH_TOOL, {"search", chmPath, "lantern"});
  EXPECT_NE(search.out.find("Lantern " + kReplacement + "[2J care" + kReplacement), std::string::npos)
      << search.out;
  EXPECT_NE(search.out.find("lantern " + kReplacement + "]0;owned" + kReplacement + " wick"), std::string::npos)
      << search.out;
  // The needle stops after "[2", so the check does not depend on what follows in the quoted name.
  EXPECT_NE(search.err.find("gone" + kReplacement + "[2"), std::string::npos)
      << search.err;
}

TEST_F(ToolHostileText, OurOwnColoursStay) {
  const auto result = RunProgram(CHMSEARCH_TOOL, {"search", "--color", "always", chmPath, "lantern"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The tool's own bold and reset sequences surround the cleaned title. HoldsControlCharacters
  // cannot be used here, since these sequences would trip it, so the planted ones are searched for
  // by name.
  EXPECT_NE(result.out.find("\x1b[1mLantern " + kReplacement + "[2J care" + kReplacement + "\x1b[0m"),
            std::string::npos)
      << testing::PrintToString(result.out);
  EXPECT_EQ(result.out.find(kSetTitle), std::string::npos);
  EXPECT_EQ(result.out.find(kClearScreen), std::string::npos);
}

TEST_F(ToolHostileText, JsonEscapesThemAndKeepsTheText) {
  const auto search = RunProgram(CHMSEARCH_TOOL, {"search", "--json", chmPath, "lantern"});
  const auto info = RunProgram(CHMSEARCH_TOOL, {"info", "--json", chmPath});
  const auto lookup = RunProgram(CHMSEARCH_TOOL, {"lookup", "--json", chmPath, "lantern"});
  for (const auto* result : {&search, &info, &lookup}) {
    ASSERT_EQ(result->exitStatus, 0) << result->err;
    EXPECT_FALSE(HoldsControlCharacters(result->out)) << result->out;
  }
  EXPECT_NE(search.out.find("\\u001b[2J"), std::string::npos) << search.out;
  // JSON does not require 0x7F to be escaped, so this is checked apart from the escape character.
  EXPECT_NE(search.out.find("\\u007f"), std::string::npos) << search.out;
  const auto hit = nlohmann::json::parse(search.out)["results"][0];
  // Parsing undoes the escapes, so the original title must come back byte for byte.
  EXPECT_EQ(hit["chmTitle"], kChmTitle);
  EXPECT_EQ(hit["topicTitle"], kTopicTitle);
  EXPECT_EQ(nlohmann::json::parse(info.out)["title"], kChmTitle);
  EXPECT_EQ(nlohmann::json::parse(lookup.out)["topics"][0]["title"], kTopicTitle);
}

TEST_F(ToolHostileText, ServeStartLineShowsNoControlCharacter) {
  const std::string line = ServeStartLine(chmPath);
  // An empty line from ServeStartLine fails here, so a server that does not start cannot pass.
  ASSERT_TRUE(line.starts_with("Serving Evil " + kReplacement + "]0;owned" + kReplacement)) << line;
  EXPECT_FALSE(HoldsControlCharacters(line)) << testing::PrintToString(line);
}

}  // namespace
