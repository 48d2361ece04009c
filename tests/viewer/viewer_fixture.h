// A running viewer for tests: a help set opened in-process, its server on a free
// loopback port and an HTTP client talking to it.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "viewer/help_server.h"
#include "viewer/help_set_host.h"

namespace serve_testing {

class RunningViewer {
 public:
  explicit RunningViewer(const std::filesystem::path& chmPath);
  ~RunningViewer();

  httplib::Client& Client() { return *client_; }
  viewer::HelpServer& Server() { return *server_; }
  viewer::HelpSetHost& Host() { return host_; }

 private:
  viewer::HelpSetHost host_;
  std::unique_ptr<viewer::HelpServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

// Gives `client` the cookie the server sets for the browser that opens its printed
// address, which every request needs.
void Authorize(httplib::Client& client, const viewer::HelpServer& server);

// The root file of a fixture help set compiled once per test run: "tricky.chm"
// (whose title and first topic's title hold "<script>" tags) merging "child.chm".
//
// tricky.chm: intro.htm (links to child.chm by ms-its:), sub/deep.htm (links back
// up with "../intro.htm"), isolation.htm (a script that tries to reach the viewer
// page), links.htm (links to the web and a frame showing sub/deep.htm). child.chm:
// child_page.htm.
const std::filesystem::path& TrickyHelpSet();

inline constexpr const char* kTrickyTitle = "<script>window.titleRan=1</script> Tricky Help";
// The compiler keeps the tags of this title in the table of contents but drops
// them from the topic's own title.
inline constexpr const char* kTrickyTopicTitle = "<script>window.topicRan=1</script>Lantern intro";
inline constexpr const char* kTrickyTopicPlainTitle = "Lantern intro";

// The bundled sample help set's root file.
std::filesystem::path SampleHelpSet();

}  // namespace serve_testing
