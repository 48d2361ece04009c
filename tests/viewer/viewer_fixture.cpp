/*
 * Compiles a small help set of two merged files and runs the viewer's server on it inside the test
 * process, with an HTTP client already connected to its port. The set is built on first use and
 * shared by the whole run, while each RunningViewer opens its own host and server. The constructor
 * must open the host before it starts the server, and start the server before it makes the client,
 * which needs the port and the token.
 */
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/help_set_builder.h"
#include "support/temp_dir.h"

namespace serve_testing {
namespace {

using testing_support::FixtureChm;

FixtureChm TrickyRoot() {
  FixtureChm chm;
  chm.name = "tricky";
  chm.title = kTrickyTitle;
  // Tests look for these sentences, paths and ids literally, so a change here must be made there
  // too. On the isolation page the verdict stays "unknown" if the script never ran, and reads
  // "isolated" if touching the parent page threw.
  chm.topics = {
      {"intro.htm", kTrickyTopicTitle,
       "\n<h1>Lanterns</h1>\n<p>Lanterns guide the sailors home across the dark water every night.</p>\n"
       "<p><a id=\"to-child\" href=\"ms-its:child.chm::/child_page.htm\">Keepers</a></p>\n"},
      {"sub/deep.htm", "Deep page", "\n<h1>Charts</h1>\n<p>Harbour charts show where the channel runs between the rocks.</p>\n<p><a id=\"back\" href=\"../intro.htm\">Back</a></p>\n"},
      {"isolation.htm", "Isolation",
       "<p id=\"verdict\">unknown</p><script>"
       "var verdict = document.getElementById('verdict');"
       "try { parent.document.body.dataset.reached = 'yes'; verdict.textContent = 'reached'; }"
       "catch (e) { verdict.textContent = 'isolated'; }</script>"},
      {"links.htm", "Links out",
       "<h1>Links out</h1><p><a id=\"web\" href=\"https://example.com/lanterns\">Lantern makers</a> "
       "<a id=\"mail\" href=\"mailto:keeper@example.com\">Write to the keeper</a></p>"
       "<iframe id=\"framed\" src=\"sub/deep.htm\" title=\"Charts\"></iframe>"},
  };
  // The name must match the child's file, which is compiled into the same folder.
  chm.merges = {"child.chm::/child.hhc"};
  return chm;
}

FixtureChm TrickyChild() {
  FixtureChm chm;
  chm.name = "child";
  chm.title = "Child Help";
  chm.topics = {{"child_page.htm", "Child page", "\n<h1>Keepers</h1>\n<p>Lighthouse keepers trim the wicks before the evening comes.</p>\n"}};
  return chm;
}

}  // namespace

RunningViewer::RunningViewer(const std::filesystem::path& chmPath) {
  if (!host_.Open(chmPath.string(), std::string(CHMSEARCH_SOURCE_DIR) + "/samples/Resources/synonyms.xml")) {
    // A constructor has no result to return, so a failed setup is reported by throwing.
    throw std::runtime_error("cannot open " + chmPath.string());
  }
  server_ = std::make_unique<viewer::HelpServer>(host_);
  if (!server_->Start()) throw std::runtime_error("cannot start the server");
  client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
  // Both limits are in seconds, so a server that hangs fails a test instead of blocking the run.
  client_->set_connection_timeout(5);
  client_->set_read_timeout(10);
  Authorize(*client_, *server_);
}

RunningViewer::~RunningViewer() {
  // The client goes first, so its connection is closed before the server stops. The members are
  // then destroyed in reverse order, the server before the host it was built on.
  client_.reset();
  server_->Stop();
}

void Authorize(httplib::Client& client, const viewer::HelpServer& server) {
  client.set_default_headers({{"Cookie", std::string(viewer::kTokenCookie) + "=" + server.Token().Value()}});
}

const std::filesystem::path& TrickyHelpSet() {
  // Both statics are set up once, on the first call. The folder comes first and so outlives the
  // path into it, and the child is compiled before the root that merges it.
  static const testing_support::TempDir folder;
  static const std::filesystem::path root = [] {
    testing_support::CompileChm(folder.path(), TrickyChild());
    return testing_support::CompileChm(folder.path(), TrickyRoot());
  }();
  return root;
}

std::filesystem::path SampleHelpSet() { return std::filesystem::path(CHMSEARCH_SAMPLES_DIR) / "notes.chm"; }

}  // namespace serve_testing
