/*
 * Generates the sources of a help project from a FixtureChm and has chmcmd compile them.
 * CompileChm writes the pages, the .hhc contents and the .hhp project into a scratch folder, runs
 * the compiler there as a child process, then moves the result out. The three kinds of source
 * refer to one another by relative file names, so they must lie in the same folder and chmcmd must
 * run in it.
 */
#include "support/help_set_builder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace testing_support {
namespace {

// Title and body go in unescaped, so a fixture can contain markup and entities of its own.
std::string Page(const FixtureTopic& topic) {
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><head><title>" + topic.title +
         "</title></head>\n<body>" + topic.body + "</body></html>\n";
}

std::string Project(const FixtureChm& chm, const std::string& compiled) {
  const std::string contents = chm.name + ".hhc";
  // An explicit default topic wins over the first topic's file; with neither, the string stays
  // empty and the option is left out below.
  const std::string defaultTopic =
      !chm.defaultTopic.empty() ? chm.defaultTopic : (chm.topics.empty() ? "" : chm.topics[0].file);
  std::ostringstream hhp;
  hhp << "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=" << compiled << "\nContents file=" << contents
      << "\nDisplay compile progress=No\nFull-text search=Yes\nLanguage=" << chm.language << "\nTitle="
      << chm.title << "\n";
  if (!defaultTopic.empty()) hhp << "Default topic=" << defaultTopic << "\n";
  if (chm.windowDefinition) hhp << "Default Window=main\n";
  // Must come before the [WINDOWS] and [FILES] headings to belong to [OPTIONS]. The text is
  // inserted as it is, so it has to bring its own line ends.
  hhp << chm.extraOptions;
  if (chm.windowDefinition) {
    const std::string windowTitle = chm.windowTitle.empty() ? chm.title : chm.windowTitle;
    const std::string windowTopic = chm.windowDefaultTopic.empty() ? defaultTopic : chm.windowDefaultTopic;
    hhp << "\n[WINDOWS]\nmain=\"" << windowTitle << "\",\"" << contents << "\",,\"" << windowTopic << "\",\""
        << windowTopic << "\",,,,,0x2520,,0x3006,,,,,,,,0\n";
  }
  hhp << "\n[FILES]\n";
  for (const FixtureTopic& topic : chm.topics) hhp << topic.file << "\n";
  return hhp.str();
}

// Waits for chmcmd and throws unless it exits with status 0. The child changes folder so that the
// parent's working directory stays as it was.
void RunChmcmd(const std::filesystem::path& folder, const std::string& project) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const std::string log = (folder / "chmcmd.log").string();
    if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(126);
    execl(CHMCMD_EXECUTABLE, CHMCMD_EXECUTABLE, "--no-html-scan", project.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without running the parent's exit
    // handlers or flushing its copied stdio buffers.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The log holds both output streams, so the exception shows what the compiler complained
    // about.
    std::ifstream log(folder / "chmcmd.log");
    std::stringstream text;
    text << log.rdbuf();
    throw std::runtime_error("chmcmd failed on " + project + ":\n" + text.str());
  }
}

}  // namespace

// Topics come first, then the merges, all as items of one flat list. Values are not escaped, so a
// quote in a title would end its attribute.
std::string FixtureContents(const FixtureChm& chm) {
  std::ostringstream hhc;
  hhc << "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML><BODY>\n<UL>\n";
  for (const FixtureTopic& topic : chm.topics) {
    hhc << "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" << topic.title
        << "\"><param name=\"Local\" value=\"" << topic.file << "\"></OBJECT>\n";
  }
  for (const std::string& merge : chm.merges) {
    hhc << "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Merge\" value=\"" << merge << "\"></OBJECT>\n";
  }
  hhc << "</UL>\n</BODY></HTML>\n";
  return hhc.str();
}

std::filesystem::path CompileChm(const std::filesystem::path& folder, const FixtureChm& chm) {
  const std::filesystem::path scratch = folder / (".src-" + chm.name);
  // Clears leftovers of an earlier run with the same name, so that stale pages or an old CHM
  // cannot pass for new output.
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  const std::string compiled = chm.name + ".chm";
  for (const FixtureTopic& topic : chm.topics) {
    // A topic file may name subfolders, such as "html/a.htm", which have to exist before the page
    // is written.
    std::filesystem::create_directories((scratch / topic.file).parent_path());
    WriteFile(scratch / topic.file, Page(topic));
  }
  WriteFile(scratch / (chm.name + ".hhc"), FixtureContents(chm));
  WriteFile(scratch / (chm.name + ".hhp"), Project(chm, compiled));
  RunChmcmd(scratch, chm.name + ".hhp");
  const std::filesystem::path output = folder / (chm.outputName.empty() ? compiled : chm.outputName);
  // Source and target are both under `folder`, so this is normally a plain rename, and the CHM
  // appears under its final name only once compiled.
  std::filesystem::rename(scratch / compiled, output);
  std::filesystem::remove_all(scratch);
  return output;
}

// Makes exactly one topic: for the name "q" it is "q_intro.htm", titled "Intro q", in a CHM titled
// "Help q".
FixtureChm SimpleChm(const std::string& name, const std::vector<std::string>& merges) {
  FixtureChm chm;
  chm.name = name;
  chm.title = "Help " + name;
  chm.topics = {{name + "_intro.htm", "Intro " + name, "<p>Introduction to " + name + ".</p>"}};
  chm.merges = merges;
  return chm;
}

}  // namespace testing_support
