// The desktop entry that makes file managers and `xdg-open help.chm` open CHM
// files with the viewer.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::map<std::string, std::string> DesktopEntryKeys() {
  std::ifstream file(std::string(CHMSEARCH_SOURCE_DIR) + "/viewer/chmsearch.desktop");
  std::map<std::string, std::string> keys;
  std::string line;
  bool inEntry = false;
  while (std::getline(file, line)) {
    if (!line.empty() && line.front() == '[') inEntry = line == "[Desktop Entry]";
    const std::size_t equals = line.find('=');
    if (inEntry && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

TEST(DesktopEntry, OpensCHMFilesWithTheViewer) {
  const std::map<std::string, std::string> keys = DesktopEntryKeys();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.at("Type"), "Application");
  // One file a launch: %f, which the launcher fills with a local path.
  EXPECT_EQ(keys.at("Exec"), "chmsearch serve %f");
  EXPECT_EQ(keys.at("Terminal"), "false");
  std::stringstream types(keys.at("MimeType"));
  std::string type;
  std::map<std::string, bool> listed;
  while (std::getline(types, type, ';')) listed[type] = true;
  EXPECT_TRUE(listed["application/vnd.ms-htmlhelp"]);
  EXPECT_TRUE(listed["application/x-chm"]);
}

}  // namespace
