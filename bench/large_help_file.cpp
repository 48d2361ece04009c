/*
 * Generates small HTML topics, a contents file and a project file in a scratch folder, has chmcmd
 * compile them there, and moves the result to a name that carries the topic count. A later call
 * that finds this name skips all the work, so a change to the page text or to kProgWords shows
 * only after the old file is deleted. The move comes after the compile has succeeded, so a failed
 * run leaves nothing under the final name.
 */
#include "large_help_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// Writes the number as four base-26 digits with "a" for zero, lowest digit last: 27 is 1 * 26 + 1
// and gives "aabb". Numbers from 456976 (26^4) on repeat earlier words.
std::string Letters(int number) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  std::string letters;
  for (int i = 0; i < 4; ++i) {
    letters.insert(letters.begin(), alphabet[static_cast<size_t>(number % 26)]);
    number /= 26;
  }
  return letters;
}

std::string TopicFile(int number) { return "topic" + std::to_string(number) + ".htm"; }

// Its own word, one "prog" word shared with a few dozen other topics, and words
// every topic has.
std::string Page(int number) {
  const std::string own = "item" + Letters(number);
  // With 20000 topics and 500 words, topics 1, 501, 1001 and so on share "progaaab", forty in all.
  const std::string prog = "prog" + Letters(number % kProgWords);
  return "<html><head><title>Topic " + own + "</title></head><body><p>This page describes " + own +
         " and the " + prog + " setting of the common options.</p></body></html>\n";
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void RunChmcmd(const std::filesystem::path& folder, const std::string& project) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The child leaves through _exit on failure, so buffers and exit handlers copied from the
    // parent do not run twice. The log name is relative and lands in the folder just entered.
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (!freopen("chmcmd.log", "w", stdout) || !freopen("chmcmd.log", "a", stderr)) _exit(126);
    execl(CHMCMD_EXECUTABLE, CHMCMD_EXECUTABLE, "--no-html-scan", project.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("chmcmd failed; see " + (folder / "chmcmd.log").string());
  }
}

void Generate(const std::filesystem::path& folder, const std::filesystem::path& output) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::string files;
  std::string contents = "<HTML><BODY><UL>\n";
  for (int i = 0; i < kLargeHelpTopics; ++i) {
    Write(folder / TopicFile(i), Page(i));
    files += TopicFile(i) + "\n";
    contents += "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Topic " + std::to_string(i) +
                "\"><param name=\"Local\" value=\"" + TopicFile(i) + "\"></OBJECT>\n";
  }
  contents += "</UL></BODY></HTML>\n";
  Write(folder / "large.hhc", contents);
  Write(folder / "large.hhp",
        "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=large.chm\nContents file=large.hhc\n"
        "Full-text search=Yes\nLanguage=0x409\nTitle=Large Help\nDefault topic=topic0.htm\n\n[FILES]\n" +
            files);
  // A throw here leaves the folder and its log in place for reading; the next attempt clears them.
  RunChmcmd(folder, "large.hhp");
  std::filesystem::rename(folder / "large.chm", output);
  std::filesystem::remove_all(folder);
}

}  // namespace

std::filesystem::path LargeHelpFile() {
  const std::filesystem::path output =
      std::filesystem::path(BENCH_DATA_DIR) / ("large-" + std::to_string(kLargeHelpTopics) + ".chm");
  if (!std::filesystem::exists(output)) Generate(std::filesystem::path(BENCH_DATA_DIR) / "large-src", output);
  return output;
}

}  // namespace bench
